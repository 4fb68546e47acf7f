/*
 * Registers, lists and removes the devices of the account a bearer token belongs to. Each handler
 * works on the device list inside withCaller, under the store's lock, and the JSON for one device
 * comes from deviceJson in both registering and listing. The log is written after withCaller has
 * returned.
 */
#include "device_routes.h"

#include <algorithm>

#include "caller_account.h"
#include "http_replies.h"

namespace zemora::devbackend {

namespace {

// Device ids are the app's UUIDs; anything far longer is not one.
constexpr std::size_t kMaxDeviceIdLength = 128;

nlohmann::json deviceJson(const Device& device, const std::optional<std::string>& callerId) {
    return {{"id", device.id},
            {"name", device.name},
            {"createdAt", isoTime(device.createdAt)},
            {"lastSeenAt", isoTime(device.lastSeenAt)},
            {"thisDevice", callerId == device.id}};
}

void registerDevice(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    // This first pass only checks the caller, so a bad token is answered with 401 or 404 before
    // the body is looked at.
    if (!withCaller(state, req, res, [&](Caller& caller) { number = caller.account.number; })) {
        return;
    }
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto deviceId = textField(*body, "deviceId");
    // An id of exactly 128 characters is still accepted.
    if (!deviceId || deviceId->empty() || deviceId->size() > kMaxDeviceIdLength) {
        sendError(res, 400, "invalid_device_id");
        return;
    }
    // Filled only when a device is really added, so the other outcomes write no log line.
    std::string logged;
    // The account is looked up afresh because the lock was released in between. If it was deleted
    // meanwhile, withCaller answers and the callback does not run.
    withCaller(state, req, res, [&](Caller& caller) {
        Account& account = caller.account;
        if (account.disabled) {
            sendError(res, 403, "account_disabled");
            return;
        }
        // Tested before the limit, so a device already registered gets its 200 even when the
        // account is full, and no second entry is made.
        if (Device* known = account.findDevice(*deviceId)) {
            known->lastSeenAt = caller.now;
            sendJson(res, 200, deviceJson(*known, caller.deviceId));
            return;
        }
        // With four devices the fifth is added; with five the next is refused with 409. Check and
        // insertion share one hold of the lock, so two requests cannot both take the last place.
        if (account.devices.size() >= kDeviceLimit) {
            sendError(res, 409, "device_limit_reached", {{"limit", kDeviceLimit}});
            return;
        }
        // An id such as "1a2b3c4d-5e6f" gives the name "Windows PC (1a2b3c4d)"; a shorter id is
        // used whole.
        Device device{*deviceId, "Windows PC (" + deviceId->substr(0, 8) + ")", caller.now,
                      caller.now};
        account.devices.push_back(device);
        logged = "device " + *deviceId + " registered to " + groupedNumber(account.number) + " (" +
                 std::to_string(account.devices.size()) + " of " + std::to_string(kDeviceLimit) +
                 ")";
        sendJson(res, 201, deviceJson(device, caller.deviceId));
    });
    if (!logged.empty()) {
        state.log.line(logged);
    }
}

void listDevices(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    withCaller(state, req, res, [&](Caller& caller) {
        // Created as an array explicitly, so an account without devices answers [] and not null.
        nlohmann::json devices = nlohmann::json::array();
        for (const auto& device : caller.account.devices) {
            devices.push_back(deviceJson(device, caller.deviceId));
        }
        sendJson(res, 200, {{"devices", devices}, {"limit", kDeviceLimit}});
    });
}

void revokeDevice(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    bool removed = false;
    std::string number;
    bool known = withCaller(state, req, res, [&](Caller& caller) {
        number = caller.account.number;
        // std::erase_if returns how many entries went, so zero means the id is not among this
        // account's devices, even if another account has it.
        removed = std::erase_if(caller.account.devices,
                                [&](const Device& device) { return device.id == id; }) > 0;
    });
    // withCaller has already answered here; going on would overwrite its error with
    // device_not_found.
    if (!known) {
        return;
    }
    if (!removed) {
        sendError(res, 404, "device_not_found");
        return;
    }
    state.log.line("device " + id + " removed from " + groupedNumber(number));
    sendJson(res, 200, {{"ok", true}});
}

}  // namespace

void installDeviceRoutes(Router& router, BackendState& state) {
    router.post("/api/devices",
                [&state](const auto& req, auto& res) { registerDevice(state, req, res); });
    router.get("/api/devices",
               [&state](const auto& req, auto& res) { listDevices(state, req, res); });
    // The group takes one path segment without a slash, and revokeDevice reads it as matches[1].
    router.del(R"(/api/devices/([^/]+))",
               [&state](const auto& req, auto& res) { revokeDevice(state, req, res); });
}

}  // namespace zemora::devbackend
