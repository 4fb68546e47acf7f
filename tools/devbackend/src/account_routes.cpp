/*
 * Serves the account endpoints by turning each request into calls on the account store and the
 * store's results into JSON answers. Creating and logging in need no token and hand one out, while
 * reading the status and deleting go through withCaller, which checks the token and answers
 * failures itself. Successful changes and logins are logged with the number in groups of four.
 */
#include "account_routes.h"

#include <algorithm>
#include <cctype>

#include "caller_account.h"
#include "http_replies.h"

namespace zemora::devbackend {

namespace {

bool looksLikeAccountNumber(const std::string& text) {
    // The lambda takes an unsigned char because std::isdigit is undefined for negative values,
    // which a plain char above 127 can be.
    return text.size() == 16 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

void createAccount(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    if (!readJsonObject(req, res, true)) {
        return;
    }
    auto session = state.accounts.create(state.clock.now(), deviceIdHeader(req));
    state.log.line("account created: " + groupedNumber(session.accountNumber));
    sendJson(
        res, 201,
        {{"token", session.token}, {"accountNumber", session.accountNumber}, {"me", session.me}});
}

void login(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto number = textField(*body, "accountNumber");
    std::optional<AccountStore::Session> session;
    // A number of the wrong shape never reaches the store. A missing, malformed or unknown number
    // all leave session empty and get the same 400 below.
    if (number && looksLikeAccountNumber(*number)) {
        session = state.accounts.login(*number, state.clock.now(), deviceIdHeader(req));
    }
    if (!session) {
        sendError(res, 400, "invalid_account_number");
        return;
    }
    state.log.line("login: " + groupedNumber(session->accountNumber));
    sendJson(res, 200, {{"token", session->token}, {"me", session->me}});
}

void me(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    // The result can be ignored: on failure withCaller has already written the error answer.
    withCaller(state, req, res, [&](Caller& caller) {
        sendJson(res, 200, caller.account.me(caller.now, caller.deviceId));
    });
}

void deleteAccount(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    // Only the number is copied out here. remove takes the store's lock, which withCaller holds
    // while the callback runs, so calling it inside the callback would lock the same mutex twice.
    if (!withCaller(state, req, res, [&](Caller& caller) { number = caller.account.number; })) {
        return;
    }
    state.accounts.remove(number);
    state.log.line("account deleted: " + groupedNumber(number));
    sendJson(res, 200, {{"ok", true}});
}

}  // namespace

void installAccountRoutes(Router& router, BackendState& state) {
    router.post("/api/account",
                [&state](const auto& req, auto& res) { createAccount(state, req, res); });
    router.del("/api/account",
               [&state](const auto& req, auto& res) { deleteAccount(state, req, res); });
    router.post("/api/auth/account",
                [&state](const auto& req, auto& res) { login(state, req, res); });
    router.get("/api/me", [&state](const auto& req, auto& res) { me(state, req, res); });
}

}  // namespace zemora::devbackend
