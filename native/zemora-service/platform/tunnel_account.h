#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "../error.h"

namespace zemora::platform {

// The account the tunnel program runs as, where the service gives it one of its own.
struct TunnelAccount {
    std::uint32_t uid;
    std::uint32_t gid;
};

// The system user made for the tunnel program (the package creates it).
inline constexpr const char* kTunnelUserName = "zemora-tunnel";

// Linux, run as root: the user kTunnelUserName with its group, or "nobody" with its group
// where that user was not created (a debug host from a build tree). Run as another user
// (nothing to switch from), and on Windows, where the program keeps SYSTEM for its tun
// driver: nullopt. Fails when a root service finds neither user.
Result<std::optional<TunnelAccount>> tunnelAccount();

// Gives the tunnel program what it needs of the state directory dir, after the take-over:
// its own working folder dir/tunnel (created when missing; on Linux owned by the account,
// 0700, everything in it given to the account) and, on Linux, the right to pass through
// dir (root's, group the account's, 0710) to read config.json there, and nothing else.
Status shareWithTunnel(const std::filesystem::path& dir,
                       const std::optional<TunnelAccount>& account);

}  // namespace zemora::platform
