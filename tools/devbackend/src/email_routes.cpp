/*
 * Runs the two e-mail code flows, linking a recovery address to an account and finding an
 * account's number through such an address. Each flow has a start step, which obtains a code from
 * the OTP store and writes it to the log, and a verify step, which takes the request id and code
 * back. The link steps need a bearer token and the recovery steps do not. Helpers shared by both
 * flows write the error answers, and a handler stops as soon as one of them has answered.
 */
#include "email_routes.h"

#include "caller_account.h"
#include "email_address.h"
#include "http_replies.h"

namespace zemora::devbackend {

namespace {

void answerStarted(BackendState& state, httplib::Response& res, OtpPurpose purpose,
                   const std::string& email, const OtpStore::Started& started) {
    // An empty request id marks a start that was refused for coming too early, so there is no code
    // to log and only the wait is answered.
    if (started.requestId.empty()) {
        sendTooSoon(res, "otp_throttled", started.retryAfterSec);
        return;
    }
    // No code means no account has the address. Only the log says so: the client gets the same 200
    // with the same fields as when a code was made, so the answer does not show whether the
    // address is known.
    if (started.code.empty()) {
        state.log.line("e-mail code for " + email + " (" + std::string(purposeName(purpose)) +
                       "): no account has this address, nothing sent");
    } else {
        state.log.line("e-mail code " + started.code + " for " + email + " (" +
                       std::string(purposeName(purpose)) + ", request " + started.requestId + ")");
    }
    sendJson(res, 200,
             {{"requestId", started.requestId},
              {"resendAfterSec", started.resendAfterSec},
              {"ttlSec", started.lifetimeSec}});
}

// Answers a verification that did not succeed; returns false when it did.
bool answerRefusedCode(httplib::Response& res, const OtpStore::Verified& verified) {
    // Each refusal has its own status and error, and only a wrong code tells how many attempts are
    // left.
    switch (verified.outcome) {
        case OtpStore::Outcome::accepted:
            return false;
        case OtpStore::Outcome::wrongCode:
            sendError(res, 400, "otp_invalid", {{"attemptsLeft", verified.attemptsLeft}});
            return true;
        case OtpStore::Outcome::expired:
            sendError(res, 410, "otp_expired");
            return true;
        case OtpStore::Outcome::tooManyAttempts:
            sendError(res, 429, "otp_too_many_attempts");
            return true;
    }
    // An outcome outside the cases counts as refused, so a caller never goes on as if the code had
    // been accepted.
    return true;
}

struct CodeAttempt {
    std::string requestId;
    std::string code;
};

// Returns none only after an error answer has been written, so callers just return. Both field
// names are listed even if only one is missing.
std::optional<CodeAttempt> readCodeAttempt(const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return std::nullopt;
    }
    auto requestId = textField(*body, "requestId");
    auto code = textField(*body, "code");
    if (!requestId || !code) {
        sendError(res, 400, "missing_fields",
                  {{"fields", nlohmann::json::array({"requestId", "code"})}});
        return std::nullopt;
    }
    return CodeAttempt{*requestId, *code};
}

void linkStart(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    // The number is copied out and the lock released before the OTP store is used; later steps
    // name the account by this copy.
    if (!withCaller(state, req, res, [&](Caller& caller) { number = caller.account.number; })) {
        return;
    }
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto email = canonicalEmail(textField(*body, "email"));
    if (!email) {
        sendError(res, 400, "invalid_email");
        return;
    }
    auto started = state.otps.start(OtpPurpose::linkEmail, *email, number, state.clock.now());
    answerStarted(state, res, OtpPurpose::linkEmail, *email, started);
}

void linkVerify(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    if (!withCaller(state, req, res, [&](Caller& caller) { number = caller.account.number; })) {
        return;
    }
    auto attempt = readCodeAttempt(req, res);
    if (!attempt) {
        return;
    }
    // Purpose and account number are passed again as they were in linkStart, so the store is given
    // both along with the code.
    auto verified = state.otps.verify(OtpPurpose::linkEmail, attempt->requestId, attempt->code,
                                      number, state.clock.now());
    if (answerRefusedCode(res, verified)) {
        return;
    }
    // The address comes from the verified request, as the body of this call carries none. The
    // account can be deleted between withCaller and this line, since the lock is not held across
    // them; linkEmail then returns false.
    if (!state.accounts.linkEmail(number, verified.email)) {
        sendError(res, 404, "account_not_found");
        return;
    }
    state.log.line("recovery e-mail " + verified.email + " linked to " + groupedNumber(number));
    sendJson(res, 200, {{"ok", true}});
}

void unlink(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    std::string number;
    bool linked = withCaller(state, req, res, [&](Caller& caller) {
        // Resetting an address that is not set does nothing, so unlinking twice answers ok both
        // times.
        caller.account.recoveryEmail.reset();
        number = caller.account.number;
    });
    if (linked) {
        state.log.line("recovery e-mail removed from " + groupedNumber(number));
        sendJson(res, 200, {{"ok", true}});
    }
}

void recoveryStart(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto email = canonicalEmail(textField(*body, "email"));
    if (!email) {
        sendError(res, 400, "invalid_email");
        return;
    }
    // An unknown address is not refused here. The start goes ahead without an owner, and
    // answerStarted deals with the missing code.
    auto owner = state.accounts.ownerOfEmail(*email);
    auto started =
        state.otps.start(OtpPurpose::recovery, *email, owner.value_or(""), state.clock.now());
    answerStarted(state, res, OtpPurpose::recovery, *email, started);
}

// No bearer token is asked for: the accepted code is the only proof, and the answer is the full
// account number, which the client can then log in with.
void recoveryVerify(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto attempt = readCodeAttempt(req, res);
    if (!attempt) {
        return;
    }
    auto verified = state.otps.verify(OtpPurpose::recovery, attempt->requestId, attempt->code, "",
                                      state.clock.now());
    if (answerRefusedCode(res, verified)) {
        return;
    }
    // The address may have moved or the account gone since the code was sent.
    auto owner = state.accounts.ownerOfEmail(verified.email);
    if (!owner) {
        sendError(res, 404, "account_not_found");
        return;
    }
    // The log shows the number in groups, while the answer below carries the plain 16 digits that
    // login expects.
    state.log.line("account " + groupedNumber(*owner) + " recovered through " + verified.email);
    sendJson(res, 200, {{"accountNumber", *owner}});
}

}  // namespace

// Start and verify are separate paths in both flows, and removing the address shares its path with
// linkStart, told apart by the method.
void installEmailRoutes(Router& router, BackendState& state) {
    router.post("/api/account/email",
                [&state](const auto& req, auto& res) { linkStart(state, req, res); });
    router.post("/api/account/email/verify",
                [&state](const auto& req, auto& res) { linkVerify(state, req, res); });
    router.del("/api/account/email",
               [&state](const auto& req, auto& res) { unlink(state, req, res); });
    router.post("/api/recovery/email",
                [&state](const auto& req, auto& res) { recoveryStart(state, req, res); });
    router.post("/api/recovery/verify",
                [&state](const auto& req, auto& res) { recoveryVerify(state, req, res); });
}

}  // namespace zemora::devbackend
