#include "account_store.h"

namespace zemora::devbackend {

AccountStore::Session AccountStore::create(TimePoint now,
                                           const std::optional<std::string>& deviceId) {
    std::lock_guard lock(_mutex);
    std::string number;
    do {
        // A leading zero would read like a shorter number to people typing it.
        number = _random.fromAlphabet("123456789", 1) + _random.digits(15);
    } while (_accounts.contains(number));
    Account account;
    account.number = number;
    account.tunnelUserId = _random.uuid();
    auto me = account.me(now, deviceId);
    _accounts.emplace(number, std::move(account));
    return {issueTokenLocked(number), number, std::move(me)};
}

std::optional<AccountStore::Session> AccountStore::login(
    std::string_view number, TimePoint now, const std::optional<std::string>& deviceId) {
    std::lock_guard lock(_mutex);
    auto found = _accounts.find(number);
    if (found == _accounts.end()) {
        return std::nullopt;
    }
    return Session{issueTokenLocked(found->first), found->first, found->second.me(now, deviceId)};
}

Access AccountStore::withAccount(std::string_view token, const std::function<void(Account&)>& use) {
    std::lock_guard lock(_mutex);
    auto owner = _tokenOwners.find(token);
    if (token.empty() || owner == _tokenOwners.end()) {
        return Access::unknownToken;
    }
    auto account = _accounts.find(owner->second);
    if (account == _accounts.end()) {
        return Access::accountGone;
    }
    use(account->second);
    return Access::granted;
}

bool AccountStore::withNumber(std::string_view number, const std::function<void(Account&)>& use) {
    std::lock_guard lock(_mutex);
    auto account = _accounts.find(number);
    if (account == _accounts.end()) {
        return false;
    }
    use(account->second);
    return true;
}

bool AccountStore::remove(std::string_view number) {
    std::lock_guard lock(_mutex);
    auto account = _accounts.find(number);
    if (account == _accounts.end()) {
        return false;
    }
    _accounts.erase(account);
    return true;
}

void AccountStore::revokeTokens(std::string_view number) {
    std::lock_guard lock(_mutex);
    std::erase_if(_tokenOwners, [&](const auto& entry) { return entry.second == number; });
}

std::optional<std::string> AccountStore::ownerOfEmail(std::string_view email) {
    std::lock_guard lock(_mutex);
    for (const auto& [number, account] : _accounts) {
        if (account.recoveryEmail == email) {
            return number;
        }
    }
    return std::nullopt;
}

bool AccountStore::linkEmail(std::string_view number, std::string_view email) {
    std::lock_guard lock(_mutex);
    auto target = _accounts.find(number);
    if (target == _accounts.end()) {
        return false;
    }
    for (auto& [otherNumber, account] : _accounts) {
        if (account.recoveryEmail == email) {
            account.recoveryEmail.reset();
        }
    }
    target->second.recoveryEmail = std::string(email);
    return true;
}

void AccountStore::clear() {
    std::lock_guard lock(_mutex);
    _accounts.clear();
    _tokenOwners.clear();
}

std::string AccountStore::issueTokenLocked(const std::string& number) {
    std::string token = _random.hex(32);
    _tokenOwners.emplace(token, number);
    return token;
}

}  // namespace zemora::devbackend
