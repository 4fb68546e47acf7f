#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../error.h"
#include "../host_events.h"
#include "../service_status.h"

namespace zemora::platform {

// The service's main routine: it reports its states through report, takes the control
// requests that the dispatcher pushes into events, and returns its exit code once it has
// reported Stopped.
using ServiceMainFunction =
    std::function<std::uint32_t(const std::vector<std::string>& startArgs, HostEvents& events,
                                const std::function<void(const ServiceStatus&)>& report)>;

// Runs serviceMain as the service name under the platform's service manager and returns,
// once it has ended, the status the process should exit with. Windows: the SCM's
// dispatcher, which calls it on a thread of its own and delivers stop, shutdown and
// interrogate requests (each with the status reported last); the SCM learns the exit code
// from the last report, and the process exits with 0. Linux: it runs on the calling thread;
// SIGTERM (what systemd sends to stop a unit) and SIGINT arrive as stop requests; systemd
// learns the exit code from the process's exit status, which is therefore that code. Fails
// when the platform's dispatcher cannot be started.
Result<int> runServiceDispatcher(const std::string& name, const ServiceMainFunction& serviceMain);

}  // namespace zemora::platform
