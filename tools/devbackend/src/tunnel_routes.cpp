/*
 * Answers the list of locations and the tunnel configuration for one of them. Both handlers run
 * inside withCaller and turn away an unregistered device with 409 first. The subscription handler
 * then checks the account, picks a location, builds the configuration, lets the tunnel fake alter
 * it and sends it.
 */
#include "tunnel_routes.h"

#include "caller_account.h"
#include "http_replies.h"
#include "tunnel_config.h"

namespace zemora::devbackend {

namespace {

void servers(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    withCaller(state, req, res, [&](Caller& caller) {
        if (!caller.fromRegisteredDevice()) {
            sendError(res, 409, "device_not_registered");
            return;
        }
        sendJson(res, 200, state.servers.listing());
    });
}

void subscription(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    // Filled in only once a configuration has been sent, so a refused request leaves it empty and
    // writes no line.
    std::string logged;
    withCaller(state, req, res, [&](Caller& caller) {
        const Account& account = caller.account;
        if (!caller.fromRegisteredDevice()) {
            sendError(res, 409, "device_not_registered");
            return;
        }
        // The order decides the error: an account both disabled and without a subscription gets
        // "account_disabled".
        if (account.disabled) {
            sendError(res, 403, "account_disabled");
            return;
        }
        if (!account.entitled(caller.now)) {
            sendError(res, 403, "subscription_required");
            return;
        }
        // A missing or empty "location" keeps the automatic choice. An id that find does not know
        // gives null and so 503, not a fall back to the automatic one.
        const ServerLocation* location = &state.servers.automatic();
        std::string asked = req.get_param_value("location");
        if (!asked.empty()) {
            location = state.servers.find(asked);
        }
        if (location == nullptr) {
            sendError(res, 503, "no_nodes_available");
            return;
        }
        // Just these two spellings turn it on; "TRUE", "yes" or no parameter leave it off.
        std::string adblockParam = req.get_param_value("adblock");
        bool adblock = adblockParam == "1" || adblockParam == "true";
        nlohmann::json config = tunnelConfig(*location, adblock, account.tunnelUserId);
        state.tunnelFake.applyTo(config);
        sendJson(res, 200, config);
        logged = "tunnel configuration for " + groupedNumber(account.number) + ": " + location->id +
                 (asked.empty() ? " (automatic)" : "") + ", ad blocking " +
                 (adblock ? "on" : "off");
    });
    if (!logged.empty()) {
        state.log.line(logged);
    }
}

}  // namespace

void installTunnelRoutes(Router& router, BackendState& state) {
    router.get("/api/servers", [&state](const auto& req, auto& res) { servers(state, req, res); });
    router.get("/api/subscription",
               [&state](const auto& req, auto& res) { subscription(state, req, res); });
}

}  // namespace zemora::devbackend
