/*
 * Builds JSON configurations as text, wraps them in a start request and sends it over a fresh
 * connection. The configuration is pasted in unescaped as the value of "config", so it must be
 * valid JSON without a line feed, which would end the request early.
 */
#include "tunnel_configs.h"

#include <stdexcept>

#include "socket_client.h"

namespace zemora::bench {
namespace {

constexpr const char* kRequestHead = "{\"op\":\"start\",\"config\":";
constexpr const char* kRequestTail = "}\n";

}  // namespace

std::string steadyTunnelConfig() {
    return R"({"fake":{"lines":40,"numbered":true,)"
           R"("line":"+0000 2026-01-01 12:00:00 INFO [3141592 0ms] outbound/vless[proxy]: )"
           R"(outbound connection to 203.0.113.7:443, flow"},)"
           R"("log":{"level":"info","timestamp":true},"inbounds":[{"type":"tun"}]})";
}

std::string exitingTunnelConfig(std::size_t bytes) {
    const std::string head =
        R"({"fake":{"exitAfterMs":0},"log":{"level":"warn"},"route":{"rules":[)"
        R"({"outbound":"direct","domain_suffix":[)";
    const std::string tail = "]}]}}";
    std::string config = head;
    // Each entry: "d000000.example.org", (20 bytes with its comma).
    for (std::size_t n = 0;; ++n) {
        // Adding 1000000 and cutting the first digit pads with zeros: n = 7 gives 1000007, then
        // d000007.
        std::string entry = "\"d" + std::to_string(1000000 + n).substr(1) + ".example.org\"";
        const bool first = n == 0;
        // The closing text is counted in before each entry is added, so that it still fits after
        // the last one.
        if (config.size() + (first ? 0 : 1) + entry.size() + tail.size() > bytes) {
            break;
        }
        if (!first) {
            config += ',';
        }
        config += entry;
    }
    // Guards the unsigned subtraction below, which would wrap; it throws when not even an empty
    // list fits.
    if (config.size() + tail.size() > bytes) {
        throw std::invalid_argument("configuration size too small");
    }
    // Blanks make up the last few bytes; JSON allows them between tokens.
    config.append(bytes - config.size() - tail.size(), ' ');
    config += tail;
    return config;
}

std::string floodingTunnelConfig(std::uint64_t bytes) {
    return R"({"fake":{"floodBytes":)" + std::to_string(bytes) + R"(,"exitAfterFlood":true}})";
}

std::string startRequest(const std::string& config) {
    return kRequestHead + config + kRequestTail;
}

std::size_t startRequestOverhead() {
    // 23 bytes before the configuration and 2 after it make 25, so a 1000-byte configuration gives
    // a 1025-byte line.
    return std::string(kRequestHead).size() + std::string(kRequestTail).size();
}

void startTunnel(const std::string& socketPath, const std::string& config) {
    const std::string reply = roundTrip(socketPath, startRequest(config));
    if (reply.rfind("{\"ok\":true", 0) != 0) {
        throw std::runtime_error("start failed: " + reply);
    }
}

}  // namespace zemora::bench
