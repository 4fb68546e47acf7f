#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>

#include "account.h"
#include "backend_state.h"

namespace zemora::devbackend {

// What an authenticated endpoint learns about its caller.
struct Caller {
    Account& account;
    TimePoint now;
    // The X-Device-Id the request carried, if any.
    std::optional<std::string> deviceId;

    // The request came from a device registered with this account.
    bool fromRegisteredDevice() const {
        return deviceId && account.findDevice(*deviceId) != nullptr;
    }
};

// Runs use with the account the bearer token belongs to, under the account store's lock
// (use must not call into the store). Without one it answers 401 (no or unknown token) or
// 404 (the account was deleted) and returns false. A registered calling device is marked
// as seen now.
bool withCaller(BackendState& state, const httplib::Request& req, httplib::Response& res,
                const std::function<void(Caller&)>& use);

}  // namespace zemora::devbackend
