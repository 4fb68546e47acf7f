#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "clock.h"
#include "random_source.h"

namespace zemora::devbackend {

enum class OtpPurpose { linkEmail, recovery };

std::string_view purposeName(OtpPurpose purpose);

struct OtpSettings {
    std::chrono::seconds lifetime{600};
    std::chrono::seconds resendAfter{60};
    int attempts = 5;
};

// The e-mail codes: one live request per purpose and address (a new one replaces the old,
// so only the newest code can succeed), a wait between sends, and a budget of wrong tries.
class OtpStore {
public:
    OtpStore(RandomSource& random, OtpSettings settings) : random_(random), settings_(settings) {}

    struct Started {
        // Empty when the code was refused because the last one went out too recently.
        std::string requestId;
        // The code sent, empty when none was sent (a recovery for an unknown address).
        std::string code;
        int resendAfterSec = 0;
        int lifetimeSec = 0;
        // Seconds still to wait, when refused.
        int retryAfterSec = 0;
    };

    // owner: for linking, the account that asks; for recovery, the account the address is
    // linked to, empty when none is (then a request is made but no code goes out, so that
    // the answer does not tell which addresses are known).
    Started start(OtpPurpose purpose, std::string_view email, std::string_view owner,
                  TimePoint now);

    enum class Outcome { accepted, wrongCode, expired, tooManyAttempts };
    struct Verified {
        Outcome outcome = Outcome::expired;
        int attemptsLeft = 0;
        std::string email;
        std::string owner;
    };

    // asker: for linking, the account that verifies (a request of another account is unknown
    // to it); ignored for recovery.
    Verified verify(OtpPurpose purpose, std::string_view requestId, std::string_view code,
                    std::string_view asker, TimePoint now);

    struct LatestCode {
        std::string code;
        std::string requestId;
        OtpPurpose purpose;
    };
    // The last code sent to the address, for tests that play the user reading the mail.
    std::optional<LatestCode> latestCode(std::string_view email);

    void clear();

private:
    struct Request {
        OtpPurpose purpose;
        std::string email;
        std::string owner;
        std::string code;
        TimePoint expiresAt;
        int attemptsLeft = 0;
    };

    void forgetExpiredLocked(TimePoint now);

    RandomSource& random_;
    const OtpSettings settings_;
    std::mutex mutex_;
    std::map<std::string, Request, std::less<>> requests_;
    std::map<std::pair<OtpPurpose, std::string>, TimePoint> lastSent_;
    std::map<std::string, LatestCode, std::less<>> latestByEmail_;
};

}  // namespace zemora::devbackend
