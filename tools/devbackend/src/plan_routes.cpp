/*
 * Redeems prepaid codes for paid months and starts a free plan through a claim link. The two API
 * handlers first identify the caller through withCaller and copy out the account number; whatever
 * changes an account later finds it again by that number and handles its absence. The free plan
 * spans two requests: the first issues a claim for the number, and the page behind the link
 * exchanges that claim for the number and writes the plan.
 */
#include "plan_routes.h"

#include <algorithm>

#include "caller_account.h"
#include "http_replies.h"

namespace zemora::devbackend {

namespace {

constexpr std::chrono::days kFreePlanPeriod{30};
// 10 GiB, 10,737,418,240 bytes; the LL suffix makes the product 64-bit, since it would overflow a
// 32-bit int.
constexpr std::int64_t kFreePlanBytes = 10LL * 1024 * 1024 * 1024;

void redeem(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    bool disabled = false;
    if (!withCaller(state, req, res, [&](Caller& caller) {
            number = caller.account.number;
            disabled = caller.account.disabled;
        })) {
        return;
    }
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    // Checked before the code is taken, so an attempt by a disabled account does not use the code
    // up.
    if (disabled) {
        sendError(res, 403, "account_disabled");
        return;
    }
    auto typed = textField(*body, "code");
    // A request without the field gets a default Taken, whose outcome is `unknown`, and so the
    // same 400 as a code that does not exist.
    auto taken = typed ? state.prepaid.take(*typed) : PrepaidCodes::Taken{};
    if (taken.outcome == PrepaidCodes::Outcome::unknown) {
        sendError(res, 400, "invalid_code");
        return;
    }
    if (taken.outcome == PrepaidCodes::Outcome::alreadyUsed) {
        sendError(res, 409, "code_already_used");
        return;
    }
    nlohmann::json me;
    std::string expireAt;
    auto now = state.clock.now();
    bool credited = state.accounts.withNumber(number, [&](Account& account) {
        // Months are added to what is left of a running subscription, else from now.
        TimePoint from = account.expireAt ? std::max(now, *account.expireAt) : now;
        // With now at 1 March, an expiry of 10 March is extended from 10 March and the nine days
        // left are kept; an expiry of 20 February, or none, counts from 1 March.
        account.expireAt = addMonths(from, taken.months);
        expireAt = isoTime(*account.expireAt);
        // Built after the new expiry is set, so the reply already shows it.
        me = account.me(now, deviceIdHeader(req));
    });
    if (!credited) {
        // The account went away meanwhile; the code must not be lost with it.
        state.prepaid.giveBack(taken.code);
        sendError(res, 404, "account_not_found");
        return;
    }
    state.log.line("prepaid code " + taken.code + " redeemed by " + groupedNumber(number) + ": +" +
                   std::to_string(taken.months) + (taken.months == 1 ? " month" : " months") +
                   ", paid until " + expireAt);
    sendJson(res, 200, {{"months", taken.months}, {"me", me}});
}

// The free plan can be claimed by an account without a running subscription whose free
// period, if it ever had one, is over.
bool freePlanAvailable(const Account& account, TimePoint now) {
    if (account.disabled || account.status(now) == "ACTIVE") {
        return false;
    }
    // The end itself still belongs to the period: a plan ending at 12:00:00 blocks a claim at that
    // instant and allows one just after.
    return !account.freePlan || now > account.freePlan->periodEnd;
}

// The link is built from the Host header, the address the client itself used; without one it falls
// back to the local address and port of the connection.
std::string originOf(const httplib::Request& req) {
    std::string host = req.get_header_value("Host");
    if (host.empty()) {
        host = req.local_addr + ":" + std::to_string(req.local_port);
    }
    return (req.ssl != nullptr ? "https://" : "http://") + host;
}

void startFreePlan(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    bool available = false;
    if (!withCaller(state, req, res, [&](Caller& caller) {
            number = caller.account.number;
            available = freePlanAvailable(caller.account, caller.now);
        })) {
        return;
    }
    if (!available) {
        sendError(res, 404, "free_plan_unavailable");
        return;
    }
    // The claim is tied to the number, so botStart can find the account from the token alone,
    // without withCaller.
    auto claim = state.freePlanClaims.issue(number, state.clock.now());
    std::string link = originOf(req) + "/bot/start?claim=" + claim.token;
    state.log.line("free plan claim for " + groupedNumber(number) + ": open " + link);
    sendJson(res, 200, {{"link", link}, {"expiresAt", isoTime(claim.expiresAt)}});
}

void botStart(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto now = state.clock.now();
    auto number = state.freePlanClaims.take(req.get_param_value("claim"), now);
    if (!number) {
        res.status = 410;
        res.set_content("This link has expired. Ask the app for a new one.\n", "text/plain");
        return;
    }
    bool activated = state.accounts.withNumber(*number, [&](Account& account) {
        // The period starts when the link is opened, not when it was issued: opened on 2 June, it
        // ends on 2 July. Any earlier free plan is replaced whole.
        account.freePlan = FreePlan{now + kFreePlanPeriod, kFreePlanBytes, 0};
    });
    if (!activated) {
        res.status = 404;
        res.set_content("This account no longer exists.\n", "text/plain");
        return;
    }
    state.log.line("free plan active for " + groupedNumber(*number));
    res.status = 200;
    res.set_content(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Zemora</title></head>"
        "<body><h1>Free plan active</h1><p>You can go back to the app.</p></body></html>\n",
        "text/html; charset=utf-8");
}

}  // namespace

// The handlers keep a reference to state, so it must outlive the routes.
void installPlanRoutes(Router& router, BackendState& state) {
    router.post("/api/redeem", [&state](const auto& req, auto& res) { redeem(state, req, res); });
    router.post("/api/me/free-plan",
                [&state](const auto& req, auto& res) { startFreePlan(state, req, res); });
    router.get("/bot/start", [&state](const auto& req, auto& res) { botStart(state, req, res); });
}

}  // namespace zemora::devbackend
