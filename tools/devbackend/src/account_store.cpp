/*
 * Keeps two maps under one mutex: accounts by number, and account numbers by token. create and
 * login add a token, and withAccount follows it to the number and then to the account, so a token
 * can outlive its account and still be told apart from an unknown one. Callbacks get a reference
 * into the map that must not be kept after they return, since a later remove or clear destroys the
 * account.
 */
#include "account_store.h"

namespace zemora::devbackend {

AccountStore::Session AccountStore::create(TimePoint now,
                                           const std::optional<std::string>& deviceId) {
    std::lock_guard lock(mutex_);
    std::string number;
    // Draws again until the number is unused; the lock is held from this check to the insertion,
    // so no other call can take the number in between.
    do {
        // A leading zero would read like a shorter number to people typing it.
        number = random_.fromAlphabet("123456789", 1) + random_.digits(15);
    } while (accounts_.contains(number));
    Account account;
    account.number = number;
    account.tunnelUserId = random_.uuid();
    // Built before the account is moved into the map, as the moved-from object could no longer
    // describe it.
    auto me = account.me(now, deviceId);
    accounts_.emplace(number, std::move(account));
    return {issueTokenLocked(number), number, std::move(me)};
}

std::optional<AccountStore::Session> AccountStore::login(
    std::string_view number, TimePoint now, const std::optional<std::string>& deviceId) {
    std::lock_guard lock(mutex_);
    auto found = accounts_.find(number);
    if (found == accounts_.end()) {
        return std::nullopt;
    }
    // The token is issued for the key stored in the map, not for the caller's view, which may not
    // outlive the call.
    return Session{issueTokenLocked(found->first), found->first, found->second.me(now, deviceId)};
}

Access AccountStore::withAccount(std::string_view token, const std::function<void(Account&)>& use) {
    std::lock_guard lock(mutex_);
    auto owner = tokenOwners_.find(token);
    if (token.empty() || owner == tokenOwners_.end()) {
        return Access::unknownToken;
    }
    // The token is known but its number may not be: remove leaves tokens in place, and this second
    // lookup turns that into accountGone.
    auto account = accounts_.find(owner->second);
    if (account == accounts_.end()) {
        return Access::accountGone;
    }
    use(account->second);
    return Access::granted;
}

bool AccountStore::withNumber(std::string_view number, const std::function<void(Account&)>& use) {
    std::lock_guard lock(mutex_);
    auto account = accounts_.find(number);
    if (account == accounts_.end()) {
        return false;
    }
    use(account->second);
    return true;
}

bool AccountStore::remove(std::string_view number) {
    std::lock_guard lock(mutex_);
    auto account = accounts_.find(number);
    if (account == accounts_.end()) {
        return false;
    }
    accounts_.erase(account);
    return true;
}

void AccountStore::revokeTokens(std::string_view number) {
    std::lock_guard lock(mutex_);
    // An account may have several tokens, one for each create or login, so the whole map is
    // searched by owner.
    std::erase_if(tokenOwners_, [&](const auto& entry) { return entry.second == number; });
}

std::optional<std::string> AccountStore::ownerOfEmail(std::string_view email) {
    std::lock_guard lock(mutex_);
    for (const auto& [number, account] : accounts_) {
        // An account without a recovery address never matches, because an empty optional differs
        // from any string.
        if (account.recoveryEmail == email) {
            return number;
        }
    }
    return std::nullopt;
}

bool AccountStore::linkEmail(std::string_view number, std::string_view email) {
    std::lock_guard lock(mutex_);
    auto target = accounts_.find(number);
    if (target == accounts_.end()) {
        return false;
    }
    // Clearing comes before setting, and the loop also visits the target. Linking the address it
    // already has therefore clears it and sets it again, with the same result.
    for (auto& [otherNumber, account] : accounts_) {
        if (account.recoveryEmail == email) {
            account.recoveryEmail.reset();
        }
    }
    target->second.recoveryEmail = std::string(email);
    return true;
}

void AccountStore::clear() {
    std::lock_guard lock(mutex_);
    accounts_.clear();
    tokenOwners_.clear();
}

// The caller must already hold mutex_; it is not recursive, so locking it again here would be
// undefined behaviour.
std::string AccountStore::issueTokenLocked(const std::string& number) {
    std::string token = random_.hex(32);
    tokenOwners_.emplace(token, number);
    return token;
}

}  // namespace zemora::devbackend
