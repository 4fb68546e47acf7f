/*
 * Checks how the service picks the user's SID out of its image path arguments, and how
 * ServiceHandler::execute() moves through its states. The fixture runs execute() against a fake
 * pipe server and a Tunnel built on fake system calls, and records each reported status. At the
 * moment of each report it also samples whether the tunnel program was killed and whether the pipe
 * server had returned. The stop tests read those samples to prove the order of the shutdown, which
 * the list of statuses alone would not show.
 */
#include "service_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_system.h"
#include "fakes/log_recorder.h"

namespace zemora {

// Makes failed comparisons readable, for example "Running accepting stop exit 0". It stands
// outside the unnamed namespace, beside ServiceStatus, so that GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const ServiceStatus& status, std::ostream* out) {
    // Indexed by the numeric value of the state, so the order here must match ServiceState and the
    // value must lie between 0 and 6.
    static const char* const names[] = {"Stopped",         "StartPending", "StopPending", "Running",
                                        "ContinuePending", "PausePending", "Paused"};
    *out << names[static_cast<int>(status.state)] << (status.acceptsStop ? " accepting stop" : "")
         << " exit " << status.exitCode;
}

namespace {

using test::FakeSystem;
using test::LogRecorder;

// The UTF-8 bytes of the dash are spelled out so that the compiler's source encoding cannot change
// them. It has to be defined before kMissingArgs, which is built from it during start-up.
const std::string kEmDash = "\xE2\x80\x94";
const std::string kMissingArgs =
    "service image path is missing its \"run <sid>\" arguments " + kEmDash + " reinstall";

// One argument list and the SID expected from it; an empty sid means the list must be refused with
// kMissingArgs.
struct SidCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> sid;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const SidCase& row, std::ostream* out) {
    *out << row.name;
}

class SidFromImagePathTest : public ::testing::TestWithParam<SidCase> {};

TEST_P(SidFromImagePathTest, TakesTheArgumentAfterRun) {
    const auto sid = sidFromImagePath(GetParam().args);
    if (GetParam().sid) {
        ASSERT_TRUE(sid) << sid.error().text;
        EXPECT_EQ(*sid, *GetParam().sid);
    } else {
        ASSERT_FALSE(sid);
        EXPECT_EQ(sid.error().text, kMissingArgs);
    }
}

// The SID is whatever follows an exact, lower-case "run" in second place. Later arguments are
// ignored, and the SID's form is not checked at this point.
INSTANTIATE_TEST_SUITE_P(
    Rows, SidFromImagePathTest,
    ::testing::Values(
        SidCase{"RunAndSid",
                {"zemora-service.exe", "run", "S-1-5-21-1-2-3-1001"},
                "S-1-5-21-1-2-3-1001"},
        SidCase{"MoreArgumentsAfter", {"zemora-service.exe", "run", "S-1-5-18", "x"}, "S-1-5-18"},
        SidCase{"TakenUnchecked", {"zemora-service.exe", "run", "not a sid"}, "not a sid"},
        SidCase{"NoArguments", {"zemora-service.exe"}, std::nullopt},
        SidCase{"RunWithoutSid", {"zemora-service.exe", "run"}, std::nullopt},
        SidCase{"OtherVerb", {"zemora-service.exe", "debug", "S-1-5-18"}, std::nullopt},
        SidCase{"RunInCapitals", {"zemora-service.exe", "Run", "S-1-5-18"}, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// A pipe server that serves until its context ends, recording what it was given.
class FakeServer {
public:
    // The returned function holds a pointer to this object, so the FakeServer must outlive the
    // handler that runs it. It either fails at once or blocks until its stop token is triggered.
    ServeFunction function() {
        return [this](std::stop_token ctx, std::shared_ptr<Tunnel>, const std::string& sid,
                      Logf) -> Status {
            {
                std::lock_guard lock(mutex_);
                sid_ = sid;
                ++calls_;
            }
            // Read without the mutex, so a test has to set failure before execute() starts the
            // server.
            if (failure) {
                return std::unexpected(*failure);
            }
            std::mutex waitLock;
            std::condition_variable_any cancelled;
            std::unique_lock lock(waitLock);
            // The predicate is never true, so a stop request is the one thing that ends this wait.
            // The local mutex guards nothing; the condition variable just needs a lock to wait
            // with.
            cancelled.wait(lock, ctx, [] { return false; });
            // Set before the lingering and returned after it, so the two flags tell a cancelled
            // server from one that has finished.
            ended = true;
            // A server still winding down after the cancel, as one closing its listener.
            std::this_thread::sleep_for(lingerAfterCancel);
            returned = true;
            return {};
        };
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::string sid() {
        std::lock_guard lock(mutex_);
        return sid_;
    }

    std::optional<Error> failure;
    std::chrono::milliseconds lingerAfterCancel{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> returned{false};

private:
    std::mutex mutex_;
    int calls_ = 0;
    std::string sid_;
};

// One execute of the handler over a tunnel of fakes; the control requests are queued
// before it runs, so it takes them in order once it reports running.
class ServiceHandlerTest : public ::testing::Test {
protected:
    // The start argument passed to execute() is a decoy: the SID has to come from processArgs. The
    // three vectors grow together, so index i describes the same report in each of them.
    ExecuteResult execute(std::vector<std::string> processArgs) {
        ServiceHandler handler(tunnel, logs.logf(), server.function(), std::move(processArgs));
        return handler.execute({"ignored start argument"}, events, [this](const ServiceStatus& s) {
            reports.push_back(s);
            const auto programs = system.spawner.programs();
            // With no program spawned there is nothing to kill, and the sample is false.
            tunnelKilledAtReport.push_back(!programs.empty() && programs.front()->killed());
            serverReturnedAtReport.push_back(server.returned.load());
        });
    }

    void pushControl(std::uint32_t code, ServiceStatus current = {}) {
        events.pushControl({.code = code, .current = current});
    }

    static ServiceStatus running() { return {.state = ServiceState::Running, .acceptsStop = true}; }

    FakeSystem system;
    // Has to stay below system, whose deps() it uses while the fixture is being constructed.
    std::shared_ptr<Tunnel> tunnel = std::make_shared<Tunnel>(40, system.deps());
    LogRecorder logs;
    FakeServer server;
    HostEvents events;
    std::vector<ServiceStatus> reports;
    std::vector<bool> tunnelKilledAtReport;
    std::vector<bool> serverReturnedAtReport;
};

const std::vector<std::string> kInstalledArgs{"zemora-service.exe", "run", "S-1-5-21-4-5-6-1001"};
const ServiceStatus kStartPending{.state = ServiceState::StartPending};
const ServiceStatus kStopPending{.state = ServiceState::StopPending};

ServiceStatus stoppedWith(std::uint32_t exitCode) {
    return {.state = ServiceState::Stopped, .acceptsStop = false, .exitCode = exitCode};
}

// StartPending is reported even for bad arguments, but Running is not, and the pipe server is
// never called.
TEST_F(ServiceHandlerTest, RefusesToStartWithoutTheSid) {
    const auto result = execute({"zemora-service.exe"});
    EXPECT_FALSE(result.serviceSpecific);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(reports, (std::vector<ServiceStatus>{kStartPending, stoppedWith(1)}));
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"refusing to start: " + kMissingArgs});
    EXPECT_EQ(server.calls(), 0);
}

// Runs each of its tests twice, once for the stop control and once for shutdown, which must behave
// alike.
class StopRequestTest : public ServiceHandlerTest,
                        public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(StopRequestTest, StopsTheTunnelBeforeReportingStopped) {
    // Starts the tunnel beforehand so that there is a program whose killing can be observed.
    ASSERT_TRUE(tunnel->start("{}"));
    pushControl(GetParam(), running());

    const auto result = execute(kInstalledArgs);

    EXPECT_FALSE(result.serviceSpecific);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(reports,
              (std::vector<ServiceStatus>{kStartPending, running(), kStopPending, stoppedWith(0)}));
    // The program is still alive at the StopPending report and dead at the Stopped report, so the
    // kill has to happen between these two.
    EXPECT_EQ(tunnelKilledAtReport, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(server.sid(), "S-1-5-21-4-5-6-1001");
    EXPECT_TRUE(server.ended) << "the pipe server's context was not cancelled";
    EXPECT_TRUE(logs.lines().empty());
}

TEST_P(StopRequestTest, JoinsThePipeServerBeforeReportingStopped) {
    // The dispatcher may return, and its stack go, as soon as "stopped" is reported.
    server.lingerAfterCancel = std::chrono::milliseconds(100);
    pushControl(GetParam(), running());

    execute(kInstalledArgs);

    ASSERT_EQ(reports.back(), stoppedWith(0));
    EXPECT_EQ(serverReturnedAtReport, (std::vector<bool>{false, false, false, true}));
}

INSTANTIATE_TEST_SUITE_P(StopAndShutdown, StopRequestTest,
                         ::testing::Values(kControlStop, kControlShutdown));

TEST_F(ServiceHandlerTest, AnswersInterrogationWithTheStatusThatCameWithIt) {
    const ServiceStatus lastReported = running();
    pushControl(kControlInterrogate, lastReported);
    pushControl(kControlStop, lastReported);
    execute(kInstalledArgs);
    // Guards the access to reports[2] below. StartPending and Running come first, so index 2 is
    // the answer; without one, StopPending would stand there.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[2], lastReported);
    EXPECT_EQ(reports.back(), stoppedWith(0));
}

// The unknown code adds a log line but no report, so the status list is the same as for a plain
// stop.
TEST_F(ServiceHandlerTest, LogsAnUnexpectedRequestAndKeepsServing) {
    pushControl(2);
    pushControl(kControlStop);
    const auto result = execute(kInstalledArgs);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"unexpected control request 2"});
    EXPECT_EQ(reports,
              (std::vector<ServiceStatus>{kStartPending, running(), kStopPending, stoppedWith(0)}));
}

// No control request is queued, so the server's own failure has to end execute(). The states go
// from Running straight to Stopped, without StopPending.
TEST_F(ServiceHandlerTest, StopsWithExitCodeOneWhenThePipeServerEnds) {
    server.failure = Error{R"(listening on \\.\pipe\zemora-vpn: Access is denied.)"};
    const auto result = execute(kInstalledArgs);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(reports, (std::vector<ServiceStatus>{kStartPending, running(), stoppedWith(1)}));
    EXPECT_EQ(logs.lines(),
              std::vector<std::string>{
                  R"(pipe server stopped: listening on \\.\pipe\zemora-vpn: Access is denied.)"});
}

}  // namespace
}  // namespace zemora
