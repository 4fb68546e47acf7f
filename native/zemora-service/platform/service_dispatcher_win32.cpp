#include <windows.h>

#include <mutex>
#include <optional>

#include "service_dispatcher.h"
#include "system_error_win32.h"
#include "win32-support/wide_text_win32.h"

namespace zemora::platform {

namespace {

// One run of the dispatcher: what its ServiceMain and control handler share.
struct DispatcherRun {
    std::wstring name;
    const ServiceMainFunction* serviceMain = nullptr;
    HostEvents events;
    std::mutex statusLock;
    ServiceStatus lastReported;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    std::optional<Error> failure;
};

// The SCM calls ServiceMain without a context of ours; this is the run it belongs to.
DispatcherRun* currentRun = nullptr;

DWORD stateValue(ServiceState state) {
    switch (state) {
        case ServiceState::StartPending:
            return SERVICE_START_PENDING;
        case ServiceState::StopPending:
            return SERVICE_STOP_PENDING;
        case ServiceState::Running:
            return SERVICE_RUNNING;
        case ServiceState::ContinuePending:
            return SERVICE_CONTINUE_PENDING;
        case ServiceState::PausePending:
            return SERVICE_PAUSE_PENDING;
        case ServiceState::Paused:
            return SERVICE_PAUSED;
        case ServiceState::Stopped:
            break;
    }
    return SERVICE_STOPPED;
}

void report(DispatcherRun& run, const ServiceStatus& status) {
    SERVICE_STATUS native{};
    native.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    native.dwCurrentState = stateValue(status.state);
    native.dwControlsAccepted =
        status.acceptsStop ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    native.dwWin32ExitCode = status.exitCode;
    native.dwServiceSpecificExitCode = 0;
    native.dwCheckPoint = 0;
    native.dwWaitHint = 0;
    {
        std::lock_guard lock(run.statusLock);
        run.lastReported = status;
    }
    SetServiceStatus(run.statusHandle, &native);
}

// Called by the dispatcher's own thread for every request; the main routine answers it.
DWORD WINAPI handleControl(DWORD control, DWORD /*eventType*/, LPVOID /*eventData*/,
                           LPVOID context) {
    auto& run = *static_cast<DispatcherRun*>(context);
    ControlRequest request{.code = control};
    {
        std::lock_guard lock(run.statusLock);
        request.current = run.lastReported;
    }
    run.events.pushControl(request);
    return NO_ERROR;
}

void WINAPI serviceMain(DWORD argc, LPWSTR* argv) {
    DispatcherRun& run = *currentRun;
    run.statusHandle = RegisterServiceCtrlHandlerExW(run.name.c_str(), handleControl, &run);
    if (run.statusHandle == nullptr) {
        run.failure = systemError(GetLastError());
        return;
    }
    // The first argument is the service's name; the start arguments follow it.
    std::vector<std::string> startArgs;
    for (DWORD i = 1; i < argc; ++i) {
        startArgs.push_back(win32::toUtf8(argv[i]));
    }
    // Once the manager has heard Stopped, the dispatcher may return and take run (on its
    // caller's stack) with it: from then on this thread must not touch run, so whether
    // Stopped was reported is kept here, on this thread's own stack.
    bool stopReported = false;
    const auto reportStatus = [&run, &stopReported](const ServiceStatus& status) {
        stopReported = status.state == ServiceState::Stopped;
        report(run, status);
    };
    const std::uint32_t exitCode = (*run.serviceMain)(startArgs, run.events, reportStatus);
    // The main routine ends by reporting Stopped; the manager must hear it in any case.
    if (!stopReported) {
        report(run, {.state = ServiceState::Stopped, .acceptsStop = false, .exitCode = exitCode});
    }
}

}  // namespace

Result<int> runServiceDispatcher(const std::string& name, const ServiceMainFunction& main) {
    DispatcherRun run;
    run.name = win32::toWide(name);
    run.serviceMain = &main;
    currentRun = &run;
    SERVICE_TABLE_ENTRYW table[] = {{run.name.data(), serviceMain}, {nullptr, nullptr}};
    const BOOL dispatched = StartServiceCtrlDispatcherW(table);
    const DWORD error = GetLastError();
    currentRun = nullptr;
    if (!dispatched) {
        return failWithCode(error);
    }
    if (run.failure) {
        return std::unexpected(*run.failure);
    }
    return 0;
}

}  // namespace zemora::platform
