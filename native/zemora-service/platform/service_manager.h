#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "../error.h"
#include "../service_status.h"

namespace zemora::platform {

enum class StartType { Automatic, Manual, Disabled };

// A registered service's settings as the tools read them back.
struct ServiceConfig {
    // The command line the service manager starts: the image path on Windows; on Linux the
    // unit's ExecStart=, given in the same form (Windows quoting rules).
    std::string commandLine;
    StartType startType = StartType::Automatic;
    std::string displayName;
    std::string description;
};

// What the service manager reports about a service's current run.
struct ServiceRunStatus {
    ServiceState state = ServiceState::Stopped;
    // The exit code of the last run once it is stopped.
    std::uint32_t exitCode = 0;
};

// Everything a new registration sets. The service runs in a process of its own as
// LocalSystem (root on Linux), with no error control, load order group, dependencies or
// recovery actions.
struct ServiceSettings {
    std::string name;
    std::string displayName;
    std::string description;
    std::string commandLine;  // Windows quoting rules, as in ServiceConfig
    StartType startType = StartType::Automatic;
};

// One opened service; its handle is closed when the object goes. Failures carry the system's
// text.
class Service {
public:
    virtual ~Service() = default;
    virtual Result<ServiceConfig> queryConfig() = 0;
    // Writes the command line and the start type; every other setting stays as it is.
    virtual Status changeConfig(const std::string& commandLine, StartType startType) = 0;
    virtual Result<ServiceRunStatus> queryStatus() = 0;
    // Starts the service without start arguments.
    virtual Status start() = 0;
    // Sends the stop request and returns without waiting; fails when the service is not
    // running.
    virtual Status sendStop() = 0;
    // Removes the registration.
    virtual Status remove() = 0;
};

// A connection to the service manager: the SCM on Windows, systemd (through `systemctl`)
// on Linux.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The registered service of that name; nullptr when there is none.
    virtual Result<std::unique_ptr<Service>> open(const std::string& name) = 0;
    // Registers a new service; fails when the name is taken.
    virtual Result<std::unique_ptr<Service>> create(const ServiceSettings& settings) = 0;
};

// Connects to the local service manager with full access. Windows refuses that to a process
// that is not elevated. On Linux the unit directory ($ZEMORA_SYSTEMD_UNIT_DIR, by default
// /etc/systemd/system) must be writable and `systemctl` found on PATH.
Result<std::unique_ptr<ServiceManager>> connectServiceManager();

}  // namespace zemora::platform
