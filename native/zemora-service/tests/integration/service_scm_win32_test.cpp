// The service under the real service control manager (Wine's, on the test machines): the
// tools install, re-point, start, stop and remove it, and the host serves the pipe. The
// service name is the product's own, so these tests run alone (RUN_SERIAL) and remove the
// service whatever their outcome.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/security.h"
#include "platform/service_manager.h"
#include "platform/system_error_win32.h"
#include "support/file_text.h"
#include "support/service_harness.h"

namespace zemora::test {
namespace {

const std::string kServiceName = "ZemoraVPN";
const std::string kPipe = R"(\\.\pipe\zemora-vpn)";
const std::string kIdle = R"({"ok":true,"running":false})";

struct ToolRun {
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Opens the registered service through the product's own layer; nullptr when there is none.
std::unique_ptr<platform::Service> openService() {
    auto manager = platform::connectServiceManager();
    if (!manager) {
        ADD_FAILURE() << "connecting to the service manager: " << manager.error().text;
        return nullptr;
    }
    auto service = (*manager)->open(kServiceName);
    if (!service) {
        ADD_FAILURE() << "opening the service: " << service.error().text;
        return nullptr;
    }
    return std::move(*service);
}

std::optional<platform::ServiceRunStatus> statusWhen(ServiceState wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    std::optional<platform::ServiceRunStatus> last;
    for (;;) {
        if (auto service = openService()) {
            if (auto status = service->queryStatus()) {
                last = *status;
                if (status->state == wanted) {
                    return last;
                }
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return last;
        }
        std::this_thread::sleep_for(50ms);
    }
}

// Stops and deletes the service if it is registered, waiting for it to be gone.
void removeService() {
    {
        auto service = openService();
        if (!service) {
            return;
        }
        (void)service->sendStop();
        statusWhen(ServiceState::Stopped);
        (void)service->remove();
    }
    // The manager deletes a service marked for deletion only once every handle to it is
    // closed, which may be a moment after ours; registering the name again before that fails
    // with "Service marked for delete".
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    while (openService() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
}

class ScmServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        removeService();
        const std::filesystem::path layout = ZEMORA_SERVICE_UNDER_TEST_DIR;
        for (const auto& folder : {binDir(), otherDir()}) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(layout / serviceProgramName(),
                                       folder / serviceProgramName());
            std::filesystem::copy_file(layout / tunnelProgramName(), folder / tunnelProgramName());
        }
        const auto sid = platform::currentUserSID();
        ASSERT_TRUE(sid) << sid.error().text;
        sid_ = *sid;
        const auto output = serviceManagerOutput();
        ASSERT_TRUE(output) << output.error();
        managerOutput_ = *output;
        managerOutputBefore_ = sizeOf(managerOutput_);
    }
    void TearDown() override {
        removeService();
        // A service process that dies abnormally (a crash while stopping, say) is reported
        // only there; the service manager itself sees a service that stopped.
        const std::string after =
            readFileBytes(managerOutput_)
                .substr(std::min(managerOutputBefore_, sizeOf(managerOutput_)));
        EXPECT_EQ(after.find("Unhandled"), std::string::npos)
            << "a service process died abnormally:\n"
            << after;
    }

    // Where the service manager's own output goes: Wine's background processes are started
    // with it in $WINEPREFIX/wine-services.log (scripts/lib/common.sh, zemora_wine_prefix),
    // and each service process inherits it. Seen from Wine, the host's root is drive Z:.
    static std::expected<std::filesystem::path, std::string> serviceManagerOutput() {
        const char* prefix = std::getenv("WINEPREFIX");
        if (prefix == nullptr || *prefix != '/') {
            return std::unexpected(
                "WINEPREFIX is not set: these tests read the service manager's output from it");
        }
        std::string windowsPath = std::string("Z:") + prefix + "/wine-services.log";
        std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
        const std::filesystem::path file(windowsPath);
        if (!std::filesystem::exists(file)) {
            return std::unexpected(windowsPath +
                                   " is missing: start Wine's background processes with "
                                   "scripts/lib/common.sh's zemora_wine_prefix so that the "
                                   "service manager's output is kept there");
        }
        return file;
    }

    std::filesystem::path binDir() const { return temp_.path() / "bin"; }
    // A second installation's folder, with a blank in its name.
    std::filesystem::path otherDir() const { return temp_.path() / "other place"; }
    std::string programIn(const std::filesystem::path& folder) const {
        return (folder / serviceProgramName()).string();
    }
    const std::string& sid() const { return sid_; }

    ToolRun tool(const std::string& verb, const std::filesystem::path& folder) {
        auto started = HostProcess::start(folder / serviceProgramName(), {verb}, {});
        EXPECT_TRUE(started) << started.error();
        ToolRun run;
        if (!started) {
            return run;
        }
        run.status = started->waitExit().value_or(-1);
        while (auto line = started->stdoutLine()) {
            run.out.push_back(*line);
        }
        while (auto line = started->stderrLine()) {
            run.err.push_back(*line);
        }
        return run;
    }
    ToolRun tool(const std::string& verb) { return tool(verb, binDir()); }

    void installAndWaitRunning() {
        const auto run = tool("install");
        ASSERT_EQ(run.status, 0) << (run.err.empty() ? "" : run.err.front());
        ASSERT_EQ(run.out, std::vector<std::string>{"installed and started ZemoraVPN"});
        const auto status = statusWhen(ServiceState::Running);
        ASSERT_TRUE(status && status->state == ServiceState::Running);
    }

    nlohmann::json ask(const std::string& request) {
        auto client = PipeClient::connect(kPipe);
        EXPECT_TRUE(client) << client.error();
        if (!client) {
            return {};
        }
        const auto reply = client->exchange(request);
        EXPECT_TRUE(reply) << "no reply to " << request;
        return nlohmann::json::parse(reply.value_or("null"), nullptr, false);
    }

    // Starts a tunnel through the pipe and returns the status once the stand-in has
    // announced itself (its pid, and its working directory, inside the service's state directory).
    nlohmann::json startTunnel() {
        EXPECT_EQ(ask(R"({"op":"start","config":{}})").dump(), kIdle);
        const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
        for (;;) {
            auto status = ask(R"({"op":"status"})");
            if (stateDirIn(status) || std::chrono::steady_clock::now() >= deadline) {
                return status;
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    // The state directory, the folder of the working directory the stand-in tunnel reported
    // (its own, "tunnel"), if it did. The service's ProgramData is the service manager's to
    // choose (Wine gives services another one than its consoles), so the tests learn it from
    // the tunnel.
    static std::optional<std::filesystem::path> stateDirIn(const nlohmann::json& status) {
        const std::string prefix = "fake-tunnel: working directory ";
        for (const auto& line : status.value("log", nlohmann::json::array())) {
            const auto text = line.get<std::string>();
            if (text.starts_with(prefix)) {
                const auto utf8 = text.substr(prefix.size());
                return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).parent_path();
            }
        }
        return std::nullopt;
    }

    // The messages service.log got after offset, each line checked for its stamp.
    static std::vector<std::string> logMessagesAfter(const std::filesystem::path& log,
                                                     std::size_t offset) {
        static const std::regex stamped(
            R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) (.*)$)");
        std::vector<std::string> messages;
        for (const auto& line : linesOf(readFileBytes(log).substr(offset))) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(line, match, stamped)) << line;
            messages.push_back(match.size() > 2 ? match[2].str() : line);
        }
        return messages;
    }

    static std::size_t sizeOf(const std::filesystem::path& file) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        return ec ? 0 : static_cast<std::size_t>(size);
    }

private:
    ScratchDir temp_;
    std::string sid_;
    std::filesystem::path managerOutput_;
    std::size_t managerOutputBefore_ = 0;
};

TEST_F(ScmServiceTest, InstallRegistersAndStartsTheServiceThatAnswersOnThePipe) {
    installAndWaitRunning();
    EXPECT_EQ(ask(R"({"op":"status"})").dump(), kIdle);

    auto service = openService();
    ASSERT_TRUE(service);
    const auto config = service->queryConfig();
    ASSERT_TRUE(config) << config.error().text;
    // The test folder has no blank in it, so the path goes unquoted.
    ASSERT_EQ(programIn(binDir()).find(' '), std::string::npos);
    EXPECT_EQ(config->commandLine, programIn(binDir()) + " run " + sid());
    EXPECT_EQ(config->displayName, "Zemora VPN tunnel");
    EXPECT_EQ(config->description,
              "Runs the Zemora VPN tunnel so the app does not need to be elevated.");
    EXPECT_EQ(config->startType, platform::StartType::Automatic);

    // Interrogation repeats the running status.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE handle = OpenServiceW(manager, L"ZemoraVPN", SERVICE_INTERROGATE);
    ASSERT_NE(handle, nullptr);
    SERVICE_STATUS status{};
    EXPECT_TRUE(ControlService(handle, SERVICE_CONTROL_INTERROGATE, &status))
        << platform::systemErrorText(GetLastError());
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(status.dwControlsAccepted,
              static_cast<DWORD>(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN));
    CloseServiceHandle(handle);
    CloseServiceHandle(manager);
}

TEST_F(ScmServiceTest, SecondInstallFromAnotherFolderRepointsAndRestarts) {
    installAndWaitRunning();
    const auto tunnel = startTunnel();
    const auto tunnelPid = tunnel.value("pid", 0u);
    ASSERT_NE(tunnelPid, 0u) << tunnel;
    // An administrator renamed and re-described the service since.
    {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE handle = OpenServiceW(manager, L"ZemoraVPN", SERVICE_ALL_ACCESS);
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(ChangeServiceConfigW(handle, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                         SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, L"Renamed by the administrator"));
        std::wstring description = L"Described by the administrator";
        SERVICE_DESCRIPTIONW info{description.data()};
        EXPECT_TRUE(ChangeServiceConfig2W(handle, SERVICE_CONFIG_DESCRIPTION, &info));
        CloseServiceHandle(handle);
        CloseServiceHandle(manager);
    }

    const auto run = tool("install", otherDir());
    EXPECT_EQ(run.status, 0) << (run.err.empty() ? "" : run.err.front());
    EXPECT_EQ(run.out, std::vector<std::string>{"installed and started ZemoraVPN"});

    auto service = openService();
    ASSERT_TRUE(service);
    const auto config = service->queryConfig();
    ASSERT_TRUE(config) << config.error().text;
    EXPECT_EQ(config->commandLine, "\"" + programIn(otherDir()) + "\" run " + sid());
    EXPECT_EQ(config->displayName, "Renamed by the administrator");
    EXPECT_EQ(config->description, "Described by the administrator");
    EXPECT_EQ(config->startType, platform::StartType::Automatic);

    // Restarted: the old run took its tunnel with it, and the new one serves the pipe.
    ASSERT_TRUE(statusWhen(ServiceState::Running));
    EXPECT_TRUE(waitProcessGone(tunnelPid, kEventTimeout)) << "the old tunnel still runs";
    EXPECT_EQ(ask(R"({"op":"status"})").dump(), kIdle);
}

TEST_F(ScmServiceTest, StopThenStopAgainFailsAndStartBringsItBack) {
    installAndWaitRunning();

    const auto stopped = tool("stop");
    EXPECT_EQ(stopped.status, 0);
    EXPECT_TRUE(stopped.out.empty() && stopped.err.empty());
    const auto status = statusWhen(ServiceState::Stopped);
    ASSERT_TRUE(status && status->state == ServiceState::Stopped);
    EXPECT_EQ(status->exitCode, 0u);

    const auto again = tool("stop");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, std::vector<std::string>{
                             "stop: " + platform::systemErrorText(ERROR_SERVICE_NOT_ACTIVE)});

    const auto started = tool("start");
    EXPECT_EQ(started.status, 0);
    EXPECT_TRUE(started.out.empty() && started.err.empty());
    ASSERT_TRUE(statusWhen(ServiceState::Running));
    EXPECT_EQ(ask(R"({"op":"status"})").dump(), kIdle);
}

TEST_F(ScmServiceTest, UninstallRemovesTheServiceAndASecondOneSaysItIsNotInstalled) {
    installAndWaitRunning();
    const auto removed = tool("uninstall");
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(removed.out, std::vector<std::string>{"removed ZemoraVPN"});
    auto manager = platform::connectServiceManager();
    ASSERT_TRUE(manager);
    const auto service = (*manager)->open(kServiceName);
    ASSERT_TRUE(service);
    EXPECT_EQ(*service, nullptr);

    const auto again = tool("uninstall");
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.out.empty());
    EXPECT_EQ(again.err, std::vector<std::string>{"uninstall: ZemoraVPN is not installed"});
}

TEST_F(ScmServiceTest, StoppingTheServiceEndsItsTunnelAndTheLogIsStamped) {
    installAndWaitRunning();
    const auto tunnel = startTunnel();
    const auto tunnelPid = tunnel.value("pid", 0u);
    const auto stateDir = stateDirIn(tunnel);
    ASSERT_NE(tunnelPid, 0u) << tunnel;
    ASSERT_TRUE(stateDir) << tunnel;
    const auto log = *stateDir / "service.log";
    // Earlier runs of the service wrote to the same file; this run's lines end it.
    const auto lines = logMessagesAfter(log, 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "listening on " + kPipe);
    EXPECT_EQ(lines.back(), "tunnel started");

    EXPECT_EQ(tool("stop").status, 0);
    const auto status = statusWhen(ServiceState::Stopped);
    ASSERT_TRUE(status && status->state == ServiceState::Stopped);
    EXPECT_TRUE(waitProcessGone(tunnelPid, kEventTimeout)) << "the tunnel outlived the service";
}

TEST_F(ScmServiceTest, AServiceRegisteredWithoutRunAndTheSidStopsWithExitCodeOne) {
    // Where the service keeps its log, learnt from a tunnel of a proper installation.
    installAndWaitRunning();
    const auto stateDir = stateDirIn(startTunnel());
    ASSERT_TRUE(stateDir);
    removeService();
    const auto log = *stateDir / "service.log";
    const auto offset = sizeOf(log);

    {
        auto manager = platform::connectServiceManager();
        ASSERT_TRUE(manager) << manager.error().text;
        auto created = (*manager)->create({.name = kServiceName,
                                           .displayName = "Zemora VPN tunnel",
                                           .description = "registered by hand",
                                           .commandLine = programIn(binDir()),
                                           .startType = platform::StartType::Manual});
        ASSERT_TRUE(created) << created.error().text;
        ASSERT_TRUE((*created)->start());
    }
    const auto status = statusWhen(ServiceState::Stopped);
    ASSERT_TRUE(status && status->state == ServiceState::Stopped);
    EXPECT_EQ(status->exitCode, 1u);
    EXPECT_EQ(logMessagesAfter(log, offset),
              std::vector<std::string>{"refusing to start: service image path is missing its "
                                       "\"run <sid>\" arguments \xE2\x80\x94 reinstall"});
}

}  // namespace
}  // namespace zemora::test
