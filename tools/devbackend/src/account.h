#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"

namespace zemora::devbackend {

// How many devices one account may register.
inline constexpr std::size_t kDeviceLimit = 5;

struct Device {
    std::string id;
    std::string name;
    TimePoint createdAt;
    TimePoint lastSeenAt;
};

// The free plan: an allowance of bytes for a period. It is active while the period runs and
// the allowance is not used up.
struct FreePlan {
    TimePoint periodEnd;
    std::int64_t byteLimit = 0;
    std::int64_t bytesUsed = 0;

    bool active(TimePoint now) const { return now <= periodEnd && bytesUsed < byteLimit; }
};

struct Account {
    std::string number;
    // The tunnel user id the nodes know this account by.
    std::string tunnelUserId;
    // End of the paid subscription; none when nothing was ever paid for.
    std::optional<TimePoint> expireAt;
    bool disabled = false;
    std::optional<std::string> recoveryEmail;
    std::vector<Device> devices;
    // None until the free plan is claimed for the first time.
    std::optional<FreePlan> freePlan;

    // "ACTIVE", "EXPIRED", "DISABLED" or "NONE".
    std::string status(TimePoint now) const;
    // May connect: a running subscription or an active free plan.
    bool entitled(TimePoint now) const;
    Device* findDevice(std::string_view id);
    const Device* findDevice(std::string_view id) const;

    // The account status as GET /api/me answers it. deviceId is the caller's X-Device-Id,
    // none when the request carried none (then whether it is registered is left unsaid).
    nlohmann::json me(TimePoint now, const std::optional<std::string>& deviceId) const;
};

// The account number as shown in the log: four groups of four digits.
std::string groupedNumber(std::string_view number);

}  // namespace zemora::devbackend
