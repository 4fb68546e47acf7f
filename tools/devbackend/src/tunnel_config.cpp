/*
 * Builds the whole tunnel configuration as one JSON value from a location, the ad-block choice and
 * a user id, keeping nothing between calls. Its sections refer to each other by tag: the rules,
 * the DNS detour and the final route name outbounds listed near the end, so a renamed tag has to
 * change in each place that uses it.
 */
#include "tunnel_config.h"

namespace zemora::devbackend {

namespace {
using nlohmann::json;
}

json tunnelConfig(const ServerLocation& location, bool adblock, const std::string& tunnelUserId) {
    json proxy = {
        {"type", "vless"},
        {"tag", location.id},
        {"server", location.host},
        {"server_port", 443},
        {"uuid", tunnelUserId},
        {"flow", "xtls-rprx-vision"},
        {"tls",
         json::object({{"enabled", true},
                       {"server_name", location.host},
                       {"utls", json::object({{"enabled", true}, {"fingerprint", "chrome"}})}})},
    };
    // DNS traffic is matched first and handed to "dns-out"; the ad rule, when there is one, comes
    // after it.
    json rules = json::array({json::object({{"protocol", "dns"}, {"outbound", "dns-out"}})});
    json route = {{"auto_detect_interface", true}, {"final", location.id}};
    // The rule and the set it names belong together, joined by the tag "adblock". The list itself
    // is fetched through the location's node. Without ad blocking, the route has no "rule_set"
    // key.
    if (adblock) {
        rules.push_back(
            json::object({{"rule_set", json::array({"adblock"})}, {"outbound", "block"}}));
        route["rule_set"] =
            json::array({json::object({{"tag", "adblock"},
                                       {"type", "remote"},
                                       {"format", "binary"},
                                       {"url", "https://rules.zemora.example/adblock.srs"},
                                       {"download_detour", location.id}})});
    }
    // Assignment copies the array, so this has to follow the last push_back.
    route["rules"] = rules;

    json dns = {{"servers",
                 json::array({json::object(
                     {{"tag", "remote"}, {"address", "tls://1.1.1.1"}, {"detour", location.id}})})},
                {"final", "remote"}};
    json tun = {{"type", "tun"},
                {"tag", "tun-in"},
                {"interface_name", "zemora-tun"},
                {"inet4_address", "172.19.0.1/30"},
                {"mtu", 1500},
                {"auto_route", true},
                {"strict_route", true},
                {"stack", "mixed"},
                {"sniff", true}};
    json outbounds = json::array({proxy, json::object({{"type", "direct"}, {"tag", "direct"}}),
                                  json::object({{"type", "block"}, {"tag", "block"}}),
                                  json::object({{"type", "dns"}, {"tag", "dns-out"}})});
    return {
        {"log", json::object({{"level", "info"}, {"timestamp", true}})},
        {"dns", dns},
        {"inbounds", json::array({tun})},
        {"outbounds", outbounds},
        {"route", route},
    };
}

}  // namespace zemora::devbackend
