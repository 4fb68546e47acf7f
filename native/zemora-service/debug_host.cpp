#include "debug_host.h"

#include <memory>
#include <stop_token>

#include "pipe.h"
#include "platform/security.h"
#include "platform/tunnel_account.h"
#include "platform_wiring.h"
#include "statedir.h"
#include "tunnel.h"

namespace zemora {

namespace {
constexpr std::size_t kRingLines = 40;
}

Status runDebugHost(const Logf& logf) {
    const auto elevated = platform::isElevated();
    if (!elevated) {
        return fail("checking for an elevated shell", elevated.error());
    }
    if (!*elevated) {
        return fail(kNeedsElevation);
    }
    const auto sid = platform::currentUserSID();
    if (!sid) {
        return fail("resolving current user", sid.error());
    }
    const auto account = platform::tunnelAccount();
    auto stateDir = std::make_shared<StateDir>(platformStateDirSteps(account));
    auto tunnel = std::make_shared<Tunnel>(kRingLines, platformTunnelDeps(stateDir, account));
    // The serving context never ends: the host runs until the process is ended, and the
    // platform ends the tunnel program with it.
    const std::stop_source never;
    if (const auto served = serve(never.get_token(), tunnel, *sid, logf); !served) {
        return fail("serve", served.error());
    }
    return {};
}

}  // namespace zemora
