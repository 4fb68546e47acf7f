#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "clock.h"
#include "random_source.h"

namespace zemora::devbackend {

// The hand-off of a free plan claim to the chat bot: the backend gives the app a link with a
// one-time claim token; opening the link (the user pressing Start in the bot) turns the plan
// on for the account that asked.
class FreePlanClaims {
public:
    explicit FreePlanClaims(RandomSource& random) : random_(random) {}

    struct Claim {
        std::string token;
        TimePoint expiresAt;
    };
    Claim issue(std::string_view accountNumber, TimePoint now);
    // The account the claim was for; none when the token is unknown, used or ran out.
    std::optional<std::string> take(std::string_view token, TimePoint now);
    void clear();

private:
    struct Pending {
        std::string accountNumber;
        TimePoint expiresAt;
    };

    RandomSource& random_;
    std::mutex mutex_;
    std::map<std::string, Pending, std::less<>> pending_;
};

}  // namespace zemora::devbackend
