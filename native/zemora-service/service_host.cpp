#include "service_host.h"

#include <memory>

#include "pipe.h"
#include "platform/service_dispatcher.h"
#include "platform/tunnel_account.h"
#include "platform_wiring.h"
#include "service_handler.h"
#include "service_tools.h"
#include "service_wiring.h"
#include "statedir.h"
#include "tunnel.h"

namespace zemora {

namespace {
constexpr std::size_t kRingLines = 40;
}

int runService(const std::vector<std::string>& args) {
    const auto account = platform::tunnelAccount();
    auto stateDir = std::make_shared<StateDir>(platformStateDirSteps(account));
    auto tunnel = std::make_shared<Tunnel>(kRingLines, platformTunnelDeps(stateDir, account));
    const Logf logf = fileLogf(*stateDir);
    ServiceHandler handler(tunnel, logf, &serve, args);
    const auto dispatched = platform::runServiceDispatcher(
        kServiceName, [&handler](const std::vector<std::string>& startArgs, HostEvents& events,
                                 const std::function<void(const ServiceStatus&)>& report) {
            return handler.execute(startArgs, events, report).exitCode;
        });
    if (!dispatched) {
        logf("service failed: " + dispatched.error().text);
        return 0;
    }
    return *dispatched;
}

}  // namespace zemora
