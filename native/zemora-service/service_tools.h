#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "error.h"
#include "platform/service_manager.h"
#include "wait_for_stop.h"

namespace zemora {

// The service as it is registered.
inline constexpr const char* kServiceName = "ZemoraVPN";
inline constexpr const char* kServiceDisplayName = "Zemora VPN tunnel";
inline constexpr const char* kServiceDescription =
    "Runs the Zemora VPN tunnel so the app does not need to be elevated.";

// What the tools need from the system; production takes them from platform/
// (platformServiceToolsDeps), tests hand in an in-memory service manager and virtual time.
struct ServiceToolsDeps {
    std::function<Result<std::unique_ptr<platform::ServiceManager>>()> connect;
    // The running executable's absolute path.
    std::function<Result<std::filesystem::path>()> executablePath;
    std::function<Result<std::string>()> currentUserSID;
    WaitClock clock;
};

// The tools behind the verbs install, uninstall, start and stop.
class ServiceTools {
public:
    explicit ServiceTools(ServiceToolsDeps deps);

    // Registers the service for the current user and starts it; when it is registered
    // already, re-points it at this executable and this user and restarts it.
    Status install();
    // Stops the service (waiting up to 15 s) and removes it.
    Status uninstall();
    // "start" starts the service; any other verb sends it the stop request, without waiting.
    Status control(const std::string& verb);

private:
    Result<std::unique_ptr<platform::ServiceManager>> connectElevated();
    Result<std::unique_ptr<platform::Service>> openInstalled(platform::ServiceManager& manager);

    ServiceToolsDeps deps_;
};

// The re-pointing part of install: sets the command line to "<program>" run <sid> and the
// start type to automatic (keeping every other setting), stops the service if it runs
// (waiting up to 15 s) and starts it again.
Status reinstall(platform::Service& service, const std::filesystem::path& program,
                 const std::string& sid, const WaitClock& clock);

}  // namespace zemora
