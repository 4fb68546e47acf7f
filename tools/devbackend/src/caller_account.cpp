/*
 * Leads a request from its bearer token to its account, runs the endpoint's callback on it under
 * the store's lock, and turns a failed lookup into an error answer.
 */
#include "caller_account.h"

#include "http_replies.h"

namespace zemora::devbackend {

bool withCaller(BackendState& state, const httplib::Request& req, httplib::Response& res,
                const std::function<void(Caller&)>& use) {
    // Read once, so lastSeenAt and the time the callback sees are the same.
    auto now = state.clock.now();
    auto deviceId = deviceIdHeader(req);
    auto access = state.accounts.withAccount(bearerToken(req), [&](Account& account) {
        if (deviceId) {
            if (Device* device = account.findDevice(*deviceId)) {
                device->lastSeenAt = now;
            }
        }
        Caller caller{account, now, deviceId};
        use(caller);
    });
    switch (access) {
        case Access::granted:
            return true;
        case Access::unknownToken:
            sendError(res, 401, "unauthorized");
            return false;
        case Access::accountGone:
            sendError(res, 404, "account_not_found");
            return false;
    }
    // The cases above cover every Access value; this gives the function a result for anything
    // else.
    return false;
}

}  // namespace zemora::devbackend
