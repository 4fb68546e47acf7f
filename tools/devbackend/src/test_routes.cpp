/*
 * Gives tests control over the backend: they can queue answers, read codes and recorded requests,
 * move the clock, and change accounts, updates and tunnel configurations. The handlers act on the
 * same BackendState that the ordinary endpoints use, so an effect shows in the next ordinary
 * request. Those that take a JSON body check it before they change anything, and answer 400 with
 * the field or the problem. The routes go straight to the server, not through the router, which
 * keeps them out of the journal and the canned answers.
 */
#include "test_routes.h"

#include <limits>
#include <variant>

#include "email_address.h"
#include "http_replies.h"

namespace zemora::devbackend {

namespace {

void queueAnswer(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto order = parseCannedOrder(*body);
    // The parse result holds a text only when the order was refused, so that alternative is tested
    // before the order is used.
    if (auto* problem = std::get_if<std::string>(&order)) {
        sendError(res, 400, "invalid_order", {{"detail", *problem}});
        return;
    }
    auto& canned = std::get<CannedOrder>(order);
    // Logged before the push, because the push moves the method, path and answer out of canned.
    state.log.line("next " + canned.method + " " + canned.path + " answers " +
                   (canned.answer.status == 0 ? std::string("normally")
                                              : std::to_string(canned.answer.status)) +
                   " after " + std::to_string(canned.answer.delay.count()) + " ms");
    std::size_t queued = state.overrides.push(std::move(canned));
    sendJson(res, 200, {{"queued", queued}});
}

void latestOtp(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto email = canonicalEmail(req.get_param_value("email"));
    // An address that cannot be read gets the same 404 as one to which no code was sent.
    auto latest = email ? state.otps.latestCode(*email) : std::nullopt;
    if (!latest) {
        sendError(res, 404, "no_code_sent");
        return;
    }
    sendJson(res, 200,
             {{"code", latest->code},
              {"requestId", latest->requestId},
              {"purpose", purposeName(latest->purpose)}});
}

// Both lists have the same order, so codes[i] belongs to details[i]. Listing the codes does not
// use them up.
void prepaidCodes(BackendState& state, httplib::Response& res) {
    nlohmann::json codes = nlohmann::json::array();
    nlohmann::json details = nlohmann::json::array();
    for (const auto& code : state.prepaid.unused()) {
        codes.push_back(code.code);
        details.push_back({{"code", code.code}, {"months", code.months}});
    }
    sendJson(res, 200, {{"codes", codes}, {"details", details}});
}

// Reads an optional integer field; false (after answering 400) when it has another type.
bool optionalInteger(const nlohmann::json& body, const char* key, std::optional<long long>& out,
                     httplib::Response& res) {
    // An absent or null field leaves out untouched and still counts as success, so the caller
    // tells the two outcomes apart by the return value and looks at out for presence.
    auto found = body.find(key);
    if (found == body.end() || found->is_null()) {
        return true;
    }
    // A number written as 3.0 is a floating-point value in JSON terms here and is refused.
    if (!found->is_number_integer()) {
        sendError(res, 400, "invalid_field", {{"field", key}});
        return false;
    }
    out = found->get<long long>();
    return true;
}

// Fills a manifest step by step and publishes it only after the last check, so a refused request
// leaves the current update in place.
void publishUpdate(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    UpdateManifest manifest;
    std::optional<long long> build, minBuild, size, downloadMs;
    // The || stops at the first bad field, so at most one error answer is written.
    if (!optionalInteger(*body, "build", build, res) ||
        !optionalInteger(*body, "minSupportedBuild", minBuild, res) ||
        !optionalInteger(*body, "sizeBytes", size, res) ||
        !optionalInteger(*body, "downloadMs", downloadMs, res)) {
        return;
    }
    auto version = textField(*body, "version");
    if (!version || !build) {
        sendError(res, 400, "invalid_update", {{"detail", "version and build are required"}});
        return;
    }
    constexpr long long kIntMax = std::numeric_limits<int>::max();
    manifest.version = *version;
    // A number that does not fit a positive int becomes 0 instead of being cut to some other
    // value: 3000000000 gives 0. The manifest check further down then judges that 0.
    manifest.buildNumber = *build > 0 && *build <= kIntMax ? static_cast<int>(*build) : 0;
    if (minBuild) {
        manifest.minSupportedBuild =
            *minBuild > 0 && *minBuild <= kIntMax ? static_cast<int>(*minBuild) : 0;
    }
    if (size) {
        // Tested before the cast, since -1 as a size_t would turn into the largest possible size.
        if (*size < 0) {
            sendError(res, 400, "invalid_update", {{"detail", "sizeBytes must not be negative"}});
            return;
        }
        manifest.sizeBytes = static_cast<std::size_t>(*size);
    }
    if (downloadMs) {
        manifest.downloadTime = std::chrono::milliseconds(*downloadMs);
    }
    if (auto platform = textField(*body, "platform")) {
        manifest.platform = *platform;
    }
    // A value of the wrong type is reported by field name here, while an absent or null one is
    // allowed and simply passes.
    for (const char* key : {"content", "sha256"}) {
        if (body->contains(key) && !(*body)[key].is_null() && !(*body)[key].is_string()) {
            sendError(res, 400, "invalid_field", {{"field", key}});
            return;
        }
    }
    manifest.content = textField(*body, "content");
    manifest.announcedSha256 = textField(*body, "sha256");
    // Absent or null keeps the manifest's default; only a real boolean changes it.
    if (auto chunked = body->find("chunked"); chunked != body->end() && !chunked->is_null()) {
        if (!chunked->is_boolean()) {
            sendError(res, 400, "invalid_field", {{"field", "chunked"}});
            return;
        }
        manifest.chunked = chunked->get<bool>();
    }
    // An empty text means that the manifest has no problem.
    if (auto problem = updateManifestProblem(manifest); !problem.empty()) {
        sendError(res, 400, "invalid_update", {{"detail", problem}});
        return;
    }
    auto release = state.updates.publish(manifest);
    logRelease(state.log, release);
    sendJson(res, 200, release.latestAnswer());
}

// Moves the backend's clock forward so that tests can reach expiry times without waiting; 86400
// moves it one day. The reply reads the clock after the move.
void advanceClock(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    std::optional<long long> seconds;
    if (!optionalInteger(*body, "advanceSec", seconds, res)) {
        return;
    }
    // A missing or null value ends up here together with a negative one. Zero is allowed and just
    // reports the current time.
    if (!seconds || *seconds < 0) {
        sendError(res, 400, "invalid_field", {{"field", "advanceSec"}});
        return;
    }
    state.clock.advance(std::chrono::seconds(*seconds));
    auto now = isoTime(state.clock.now());
    state.log.line("clock moved forward " + std::to_string(*seconds) + " s, now " + now);
    sendJson(res, 200, {{"now", now}});
}

// What /test/account may change, read completely before anything is changed.
struct AccountChange {
    // The outer optional says whether the field was sent, the inner one what it holds: not sent
    // leaves the expiry alone, null removes it, and a number sets it.
    std::optional<std::optional<long long>> expireInSec;
    std::optional<bool> disabled;
    // Nested like expireInSec: not sent keeps the plan, null takes it away, and an object replaces
    // it.
    std::optional<std::optional<FreePlan>> freePlan;
    // Needs no optional, because leaving the field out and sending false mean the same.
    bool revokeTokens = false;
};

// An empty result means that the 400 answer has already been written, so the caller must return
// without answering again.
std::optional<AccountChange> readAccountChange(const nlohmann::json& body, TimePoint now,
                                               httplib::Response& res) {
    AccountChange change;
    auto invalid = [&](const char* field) {
        sendError(res, 400, "invalid_field", {{"field", field}});
        return std::nullopt;
    };
    if (auto found = body.find("expireInSec"); found != body.end()) {
        if (found->is_null()) {
            // The inner type is spelled out on purpose: assigning std::nullopt would empty the
            // outer optional, and null would look like a field that was not sent.
            change.expireInSec = std::optional<long long>();
        } else if (found->is_number_integer()) {
            // Negative numbers are accepted and put the expiry in the past: -60 makes a
            // subscription that ended a minute ago.
            change.expireInSec = found->get<long long>();
        } else {
            return invalid("expireInSec");
        }
    }
    if (auto found = body.find("disabled"); found != body.end()) {
        if (!found->is_boolean()) {
            return invalid("disabled");
        }
        change.disabled = found->get<bool>();
    }
    if (auto found = body.find("revokeTokens"); found != body.end()) {
        if (!found->is_boolean()) {
            return invalid("revokeTokens");
        }
        change.revokeTokens = found->get<bool>();
    }
    if (auto found = body.find("freePlan"); found != body.end()) {
        if (found->is_null()) {
            change.freePlan = std::optional<FreePlan>();
        } else if (found->is_object()) {
            // These are the values for keys the object leaves out, so {} gives 30 days, 10 GiB and
            // nothing used. The result replaces the old plan as a whole and keeps none of its
            // numbers.
            FreePlan plan{now + std::chrono::days(30), 10LL * 1024 * 1024 * 1024, 0};
            for (const char* key : {"periodEndInSec", "byteLimit", "bytesUsed"}) {
                auto value = found->find(key);
                if (value == found->end()) {
                    continue;
                }
                // Unlike the outer fields, a key inside freePlan may not be null; it is either
                // left out or an integer.
                if (!value->is_number_integer()) {
                    return invalid(key);
                }
                long long number = value->get<long long>();
                // Comparing through string_view compares the characters; comparing the bare
                // pointers would not.
                if (std::string_view(key) == "periodEndInSec") {
                    plan.periodEnd = now + std::chrono::seconds(number);
                } else if (std::string_view(key) == "byteLimit") {
                    plan.byteLimit = number;
                } else {
                    plan.bytesUsed = number;
                }
            }
            change.freePlan = plan;
        } else {
            return invalid("freePlan");
        }
    }
    return change;
}

void changeAccount(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto number = textField(*body, "accountNumber");
    if (!number) {
        sendError(res, 400, "invalid_field", {{"field", "accountNumber"}});
        return;
    }
    // Read once and used for both reading and applying the change, so an expireInSec of 60 lies
    // exactly 60 seconds after the time at which me is worked out.
    auto now = state.clock.now();
    auto change = readAccountChange(*body, now, res);
    if (!change) {
        return;
    }
    nlohmann::json me;
    // All field changes are made in one callback, and me is built last so that it shows every one
    // of them.
    bool found = state.accounts.withNumber(*number, [&](Account& account) {
        if (change->expireInSec) {
            // Clearing first covers the null case; a number then sets the new expiry.
            account.expireAt.reset();
            if (*change->expireInSec) {
                account.expireAt = now + std::chrono::seconds(**change->expireInSec);
            }
        }
        if (change->disabled) {
            account.disabled = *change->disabled;
        }
        if (change->freePlan) {
            account.freePlan = *change->freePlan;
        }
        me = account.me(now, std::nullopt);
    });
    if (!found) {
        sendError(res, 404, "account_not_found");
        return;
    }
    // Reached only when the account was found, so a 404 answer revokes nothing.
    if (change->revokeTokens) {
        state.accounts.revokeTokens(*number);
    }
    state.log.line("account " + groupedNumber(*number) + " changed by a test: " + jsonText(*body));
    sendJson(res, 200, {{"me", me}});
}

// {"fake": {...}} has every later tunnel configuration carry that object; {"fake": null}
// stops it.
void steerTunnel(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    auto body = readJsonObject(req, res);
    if (!body) {
        return;
    }
    auto fake = body->find("fake");
    // The field must be present: leaving it out is an error and not a way to stop the fake, which
    // takes an explicit null.
    if (fake == body->end() || !(fake->is_object() || fake->is_null())) {
        sendError(res, 400, "invalid_field", {{"field", "fake"}});
        return;
    }
    // std::nullopt removes the stored object, while the other branch replaces it with the one just
    // sent.
    if (fake->is_null()) {
        state.tunnelFake.set(std::nullopt);
        state.log.line("tunnel configurations are real again");
    } else {
        state.tunnelFake.set(*fake);
        state.log.line("tunnel configurations carry the fake " + jsonText(*fake));
    }
    sendJson(res, 200, {{"fake", *fake}});
}

}  // namespace

// The lambdas keep a reference to state, which must live as long as the server can call them.
void installTestRoutes(httplib::Server& server, BackendState& state) {
    server.Post("/test/next",
                [&state](const auto& req, auto& res) { queueAnswer(state, req, res); });
    server.Get("/test/otp", [&state](const auto& req, auto& res) { latestOtp(state, req, res); });
    server.Get("/test/prepaid-codes",
               [&state](const auto&, auto& res) { prepaidCodes(state, res); });
    // Without a path parameter the filter is an empty text, and the whole journal is returned.
    server.Get("/test/requests", [&state](const httplib::Request& req, httplib::Response& res) {
        sendJson(res, 200, state.journal.entries(req.get_param_value("path")));
    });
    server.Post("/test/reset", [&state](const auto&, httplib::Response& res) {
        state.reset();
        sendJson(res, 200, {{"ok", true}});
    });
    server.Post("/test/publish-update",
                [&state](const auto& req, auto& res) { publishUpdate(state, req, res); });
    server.Post("/test/withdraw-update", [&state](const auto&, httplib::Response& res) {
        state.updates.withdraw();
        state.log.line("update withdrawn");
        sendJson(res, 200, {{"ok", true}});
    });
    server.Post("/test/clock",
                [&state](const auto& req, auto& res) { advanceClock(state, req, res); });
    server.Post("/test/account",
                [&state](const auto& req, auto& res) { changeAccount(state, req, res); });
    server.Post("/test/tunnel-fake",
                [&state](const auto& req, auto& res) { steerTunnel(state, req, res); });
}

}  // namespace zemora::devbackend
