/*
 * Works out an account's standing from its stored fields and the time passed in. status judges the
 * paid subscription, entitled adds the free plan to that answer, and me puts the status, the free
 * plan and the device count into the JSON for the client. Nothing here locks, so an account that
 * others can reach must be used under its store's lock.
 */
#include "account.h"

#include <algorithm>

namespace zemora::devbackend {

std::string Account::status(TimePoint now) const {
    if (disabled) {
        return "DISABLED";
    }
    if (!expireAt) {
        return "NONE";
    }
    // The end itself counts as expired: with expireAt at 12:00:00, a call at 12:00:00 gives
    // EXPIRED. FreePlan::active differs, as it still includes its periodEnd.
    return now < *expireAt ? "ACTIVE" : "EXPIRED";
}

bool Account::entitled(TimePoint now) const {
    // Needed although status knows about disabled: without it an active free plan would still
    // entitle a disabled account.
    if (disabled) {
        return false;
    }
    return status(now) == "ACTIVE" || (freePlan && freePlan->active(now));
}

Device* Account::findDevice(std::string_view id) {
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const Device& device) { return device.id == id; });
    return found == devices.end() ? nullptr : &*found;
}

const Device* Account::findDevice(std::string_view id) const {
    return const_cast<Account*>(this)->findDevice(id);
}

nlohmann::json Account::me(TimePoint now, const std::optional<std::string>& deviceId) const {
    nlohmann::json devicesJson = {{"count", devices.size()}, {"limit", kDeviceLimit}};
    devicesJson["thisDeviceRegistered"] =
        deviceId ? nlohmann::json(findDevice(*deviceId) != nullptr) : nlohmann::json(nullptr);

    nlohmann::json freePlanJson = nullptr;
    if (freePlan) {
        freePlanJson = {{"active", freePlan->active(now)},
                        {"periodEnd", isoTime(freePlan->periodEnd)},
                        {"byteLimit", freePlan->byteLimit},
                        {"bytesUsed", freePlan->bytesUsed}};
    }
    return {{"status", status(now)},
            {"expireAt", expireAt ? nlohmann::json(isoTime(*expireAt)) : nlohmann::json(nullptr)},
            {"hasRecoveryEmail", recoveryEmail.has_value()},
            {"devices", devicesJson},
            {"freePlan", freePlanJson}};
}

std::string groupedNumber(std::string_view number) {
    std::string grouped;
    for (std::size_t i = 0; i < number.size(); ++i) {
        // "1234567890123456" becomes "1234 5678 9012 3456"; the test for i > 0 keeps a space off
        // the front.
        if (i > 0 && i % 4 == 0) {
            grouped.push_back(' ');
        }
        grouped.push_back(number[i]);
    }
    return grouped;
}

}  // namespace zemora::devbackend
