/*
 * Installs, removes, starts and stops the service through the service manager interface. Each verb
 * connects, opens the service by its fixed name and passes the first error that matters up to its
 * caller, usually with the failed step in front. Installing over an existing service goes through
 * reinstall(), which changes the registration and restarts it.
 */
#include "service_tools.h"

#include <array>
#include <system_error>
#include <utility>

#include "command_line.h"
#include "path_text.h"

namespace zemora {

ServiceTools::ServiceTools(ServiceToolsDeps deps) : deps_(std::move(deps)) {}

Result<std::unique_ptr<platform::ServiceManager>> ServiceTools::connectElevated() {
    auto manager = deps_.connect();
    if (!manager) {
        return fail("connecting to the service manager (are you elevated?)", manager.error());
    }
    return manager;
}

Result<std::unique_ptr<platform::Service>> ServiceTools::openInstalled(
    platform::ServiceManager& manager) {
    auto service = manager.open(kServiceName);
    if (!service) {
        // The service exists but cannot be opened: saying "not installed" would send the
        // user looking in the wrong place.
        return fail(std::string("opening ") + kServiceName, service.error());
    }
    // open() can succeed with a null pointer, meaning no such service. Turning that into an error
    // here lets callers dereference the service without a check of their own.
    if (!*service) {
        return fail(std::string(kServiceName) + " is not installed");
    }
    return service;
}

Status ServiceTools::install() {
    // The program path and the SID are settled before connecting, so a failure in either leaves
    // the service manager untouched.
    const auto located = deps_.executablePath();
    if (!located) {
        return std::unexpected(located.error());
    }
    std::error_code absoluteError;
    const auto program = std::filesystem::absolute(*located, absoluteError);
    if (absoluteError) {
        return fail(absoluteError.message());
    }
    const auto sid = deps_.currentUserSID();
    if (!sid) {
        return fail("resolving current user", sid.error());
    }
    auto manager = connectElevated();
    if (!manager) {
        return std::unexpected(manager.error());
    }
    auto existing = (*manager)->open(kServiceName);
    if (!existing) {
        return fail(std::string("opening ") + kServiceName, existing.error());
    }
    if (*existing) {
        return reinstall(**existing, program, *sid, deps_.clock);
    }
    // The order matters to sidFromImagePath(), which expects "run" at index 1 and the SID at index
    // 2 of the started process's arguments.
    const std::array<std::string, 3> command{pathText(program), "run", *sid};
    auto created = (*manager)->create({
        .name = kServiceName,
        .displayName = kServiceDisplayName,
        .description = kServiceDescription,
        .commandLine = joinCommandLine(command),
        .startType = platform::StartType::Automatic,
    });
    if (!created) {
        return std::unexpected(created.error());
    }
    // The new registration stays when the start fails; a later install then finds it and takes the
    // reinstall path.
    if (const auto started = (*created)->start(); !started) {
        return fail("service created but would not start", started.error());
    }
    return {};
}

Status reinstall(platform::Service& service, const std::filesystem::path& program,
                 const std::string& sid, const WaitClock& clock) {
    // The settings read are not used: the query only has to succeed before anything is changed.
    if (const auto config = service.queryConfig(); !config) {
        return fail("reading the existing service config", config.error());
    }
    const auto changed = service.changeConfig(repointedCommandLine(pathText(program), sid),
                                              platform::StartType::Automatic);
    if (!changed) {
        return fail("re-pointing the service at " + pathText(program), changed.error());
    }
    const auto status = service.queryStatus();
    // When the status query itself fails, the stop is skipped and start() is tried directly.
    if (status && status->state != ServiceState::Stopped) {
        // A refused stop shows up as the failed start below.
        (void)service.sendStop();
        waitForStop(service, kStopTimeout, clock);
    }
    if (const auto started = service.start(); !started) {
        return fail("service updated but would not start", started.error());
    }
    return {};
}

Status ServiceTools::uninstall() {
    auto manager = connectElevated();
    if (!manager) {
        return std::unexpected(manager.error());
    }
    auto service = openInstalled(**manager);
    if (!service) {
        return std::unexpected(service.error());
    }
    // Already stopped is the usual reason for a refusal, and deleting goes ahead anyway.
    (void)(*service)->sendStop();
    // The outcome of the wait is not looked at; remove() follows either way, and its status is the
    // one returned.
    waitForStop(**service, kStopTimeout, deps_.clock);
    return (*service)->remove();
}

Status ServiceTools::control(const std::string& verb) {
    // Connects directly rather than through connectElevated(), so a failure here comes back
    // without the hint about elevation.
    auto manager = deps_.connect();
    if (!manager) {
        return std::unexpected(manager.error());
    }
    auto service = openInstalled(**manager);
    if (!service) {
        return std::unexpected(service.error());
    }
    if (verb == "start") {
        return (*service)->start();
    }
    return (*service)->sendStop();
}

}  // namespace zemora
