#include <windows.h>

#include <utility>
#include <vector>

#include "service_manager.h"
#include "system_error_win32.h"
#include "win32-support/wide_text_win32.h"

namespace zemora::platform {

namespace {

// Owns one handle of the service control manager (to the manager or to a service).
class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    ~ScHandle() {
        if (handle_ != nullptr) {
            CloseServiceHandle(handle_);
        }
    }
    SC_HANDLE get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

DWORD startTypeValue(StartType type) {
    switch (type) {
        case StartType::Automatic:
            return SERVICE_AUTO_START;
        case StartType::Manual:
            return SERVICE_DEMAND_START;
        case StartType::Disabled:
            return SERVICE_DISABLED;
    }
    return SERVICE_AUTO_START;
}

StartType startTypeOf(DWORD value) {
    switch (value) {
        case SERVICE_AUTO_START:
            return StartType::Automatic;
        case SERVICE_DISABLED:
            return StartType::Disabled;
        default:
            return StartType::Manual;
    }
}

ServiceState stateOf(DWORD state) {
    switch (state) {
        case SERVICE_START_PENDING:
            return ServiceState::StartPending;
        case SERVICE_STOP_PENDING:
            return ServiceState::StopPending;
        case SERVICE_RUNNING:
            return ServiceState::Running;
        case SERVICE_CONTINUE_PENDING:
            return ServiceState::ContinuePending;
        case SERVICE_PAUSE_PENDING:
            return ServiceState::PausePending;
        case SERVICE_PAUSED:
            return ServiceState::Paused;
        default:
            return ServiceState::Stopped;
    }
}

std::string textOf(const wchar_t* text) {
    return text != nullptr ? win32::toUtf8(text) : std::string();
}

Status setDescription(SC_HANDLE service, const std::string& description) {
    std::wstring text = win32::toWide(description);
    SERVICE_DESCRIPTIONW info{text.data()};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &info)) {
        return failWithLastError();
    }
    return {};
}

class ScmService : public Service {
public:
    explicit ScmService(SC_HANDLE handle) : handle_(handle) {}

    Result<ServiceConfig> queryConfig() override {
        // Both queries are asked for their size first; the answer comes in one block.
        DWORD needed = 0;
        QueryServiceConfigW(handle_.get(), nullptr, 0, &needed);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return failWithLastError();
        }
        std::vector<std::byte> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        if (!QueryServiceConfigW(handle_.get(), config, needed, &needed)) {
            return failWithLastError();
        }
        ServiceConfig result{
            .commandLine = textOf(config->lpBinaryPathName),
            .startType = startTypeOf(config->dwStartType),
            .displayName = textOf(config->lpDisplayName),
            .description = {},
        };
        needed = 0;
        QueryServiceConfig2W(handle_.get(), SERVICE_CONFIG_DESCRIPTION, nullptr, 0, &needed);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return failWithLastError();
        }
        std::vector<std::byte> described(needed);
        if (!QueryServiceConfig2W(handle_.get(), SERVICE_CONFIG_DESCRIPTION,
                                  reinterpret_cast<BYTE*>(described.data()), needed, &needed)) {
            return failWithLastError();
        }
        result.description =
            textOf(reinterpret_cast<SERVICE_DESCRIPTIONW*>(described.data())->lpDescription);
        return result;
    }

    Status changeConfig(const std::string& commandLine, StartType startType) override {
        const std::wstring binaryPath = win32::toWide(commandLine);
        if (!ChangeServiceConfigW(handle_.get(), SERVICE_NO_CHANGE, startTypeValue(startType),
                                  SERVICE_NO_CHANGE, binaryPath.c_str(), nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr)) {
            return failWithLastError();
        }
        return {};
    }

    Result<ServiceRunStatus> queryStatus() override {
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(handle_.get(), &status)) {
            return failWithLastError();
        }
        const DWORD exitCode = status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR
                                   ? status.dwServiceSpecificExitCode
                                   : status.dwWin32ExitCode;
        return ServiceRunStatus{.state = stateOf(status.dwCurrentState), .exitCode = exitCode};
    }

    Status start() override {
        if (!StartServiceW(handle_.get(), 0, nullptr)) {
            return failWithLastError();
        }
        return {};
    }

    Status sendStop() override {
        SERVICE_STATUS status{};
        if (!ControlService(handle_.get(), SERVICE_CONTROL_STOP, &status)) {
            return failWithLastError();
        }
        return {};
    }

    Status remove() override {
        if (!DeleteService(handle_.get())) {
            return failWithLastError();
        }
        return {};
    }

private:
    ScHandle handle_;
};

class Scm : public ServiceManager {
public:
    explicit Scm(SC_HANDLE handle) : handle_(handle) {}

    Result<std::unique_ptr<Service>> open(const std::string& name) override {
        const std::wstring wideName = win32::toWide(name);
        SC_HANDLE service = OpenServiceW(handle_.get(), wideName.c_str(), SERVICE_ALL_ACCESS);
        if (service == nullptr) {
            const DWORD error = GetLastError();
            if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
                return std::unique_ptr<Service>();
            }
            return failWithCode(error);
        }
        return std::make_unique<ScmService>(service);
    }

    Result<std::unique_ptr<Service>> create(const ServiceSettings& settings) override {
        const std::wstring name = win32::toWide(settings.name);
        const std::wstring displayName = win32::toWide(settings.displayName);
        const std::wstring binaryPath = win32::toWide(settings.commandLine);
        // No account name and no password: LocalSystem.
        SC_HANDLE service = CreateServiceW(
            handle_.get(), name.c_str(), displayName.c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, startTypeValue(settings.startType), SERVICE_ERROR_IGNORE,
            binaryPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        if (service == nullptr) {
            return failWithLastError();
        }
        auto created = std::make_unique<ScmService>(service);
        if (auto described = setDescription(service, settings.description); !described) {
            // A registration either happens whole or not at all.
            (void)created->remove();
            return std::unexpected(described.error());
        }
        return created;
    }

private:
    ScHandle handle_;
};

}  // namespace

Result<std::unique_ptr<ServiceManager>> connectServiceManager() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        return failWithLastError();
    }
    return std::make_unique<Scm>(manager);
}

}  // namespace zemora::platform
