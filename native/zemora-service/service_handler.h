#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "error.h"
#include "host_events.h"
#include "log.h"
#include "service_status.h"
#include "tunnel.h"

namespace zemora {

// The text of a service command line without "run <sid>" (the dash is an em dash).
inline constexpr const char* kMissingRunArguments =
    "service image path is missing its \"run <sid>\" arguments \u2014 reinstall";

// The SID the service was installed for, from the process's own arguments (program first):
// the one after "run", unchecked. Fails when they are not "<program> run <sid> ...".
Result<std::string> sidFromImagePath(std::span<const std::string> processArgs);

// The pipe server (serve); tests hand in their own.
using ServeFunction = std::function<Status(std::stop_token ctx, std::shared_ptr<Tunnel> tunnel,
                                           const std::string& sid, Logf logf)>;

// Hands one status report to the service manager.
using ReportStatus = std::function<void(const ServiceStatus&)>;

struct ExecuteResult {
    bool serviceSpecific = false;  // always false here
    std::uint32_t exitCode = 0;
};

// The service's main routine as the dispatcher calls it: serves the control channel for the
// user recorded at installation until a stop or shutdown request, stopping the tunnel and
// joining the server thread before it reports stopped.
class ServiceHandler {
public:
    // processArgs: the process's own command line (program first), where the SID is.
    ServiceHandler(std::shared_ptr<Tunnel> tunnel, Logf logf, ServeFunction serve,
                   std::vector<std::string> processArgs);

    // startArgs are those the service was started with; they are not used. Every report
    // carries check point and wait hint 0; the last one is Stopped with the exit code
    // returned.
    ExecuteResult execute(const std::vector<std::string>& startArgs, HostEvents& events,
                          const ReportStatus& report);

private:
    ExecuteResult stopped(const ReportStatus& report, std::uint32_t exitCode);
    // Answers control requests until a stop request or the server's own end; the exit code.
    std::uint32_t serveUntilStopped(HostEvents& events, const ReportStatus& report);

    std::shared_ptr<Tunnel> tunnel_;
    Logf logf_;
    ServeFunction serve_;
    std::vector<std::string> processArgs_;
};

}  // namespace zemora
