#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "account.h"
#include "clock.h"
#include "random_source.h"

namespace zemora::devbackend {

// What a bearer token leads to.
enum class Access {
    granted,
    // Missing or never issued (or revoked): the backend answers 401.
    unknownToken,
    // Issued, but its account was deleted since: the backend answers 404.
    accountGone,
};

// The accounts and the session tokens issued for them, in memory. Every operation takes the
// store's lock; the callbacks of withAccount and withNumber run under it and must not call
// back into the store.
class AccountStore {
public:
    explicit AccountStore(RandomSource& random) : random_(random) {}

    struct Session {
        std::string token;
        std::string accountNumber;
        nlohmann::json me;
    };

    // A new account with a fresh 16-digit number and its first token. deviceId (the
    // caller's X-Device-Id, if it sent one) only shapes the "me" of the answer.
    Session create(TimePoint now, const std::optional<std::string>& deviceId);
    // A new token for an existing account; none when the number is not an account's.
    std::optional<Session> login(std::string_view number, TimePoint now,
                                 const std::optional<std::string>& deviceId);

    Access withAccount(std::string_view token, const std::function<void(Account&)>& use);
    bool withNumber(std::string_view number, const std::function<void(Account&)>& use);

    // Deletes the account; its tokens then lead to accountGone.
    bool remove(std::string_view number);
    // Tokens issued so far stop working (answer 401), as after a server-side sign-out.
    void revokeTokens(std::string_view number);
    // The account whose verified recovery address this is.
    std::optional<std::string> ownerOfEmail(std::string_view email);
    // Links a verified address; an address recovers one account only, so a previous owner
    // loses it.
    bool linkEmail(std::string_view number, std::string_view email);

    void clear();

private:
    std::string issueTokenLocked(const std::string& number);

    RandomSource& random_;
    std::mutex mutex_;
    std::map<std::string, Account, std::less<>> accounts_;
    std::map<std::string, std::string, std::less<>> tokenOwners_;
};

}  // namespace zemora::devbackend
