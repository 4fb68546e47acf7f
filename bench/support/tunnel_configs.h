#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zemora::bench {

// Configurations for the stand-in tunnel (its "fake" object, tools/fake-tunnel/README.md).

// A tunnel that stays up after printing as many log lines as the ring holds, each shaped
// like a real tunnel program's log line, so that status replies carry a full log.
std::string steadyTunnelConfig();

// A tunnel that exits at once, padded with route rules (many short strings, like a real
// configuration's rule sets) so the whole configuration is exactly `bytes` long.
std::string exitingTunnelConfig(std::size_t bytes);

// A tunnel that prints about `bytes` of short lines, alternating its two streams, then exits.
std::string floodingTunnelConfig(std::uint64_t bytes);

// The start request line for a configuration, line feed included.
std::string startRequest(const std::string& config);

// Sends a start request and throws unless the service answers ok.
void startTunnel(const std::string& socketPath, const std::string& config);

// The size of a start request's framing around its configuration, line feed included.
std::size_t startRequestOverhead();

}  // namespace zemora::bench
