/*
 * Checks installing, uninstalling, starting and stopping the Windows service through ServiceTools,
 * and the polling in waitForStop(). A fake service manager holds the registered services, logs
 * each operation by name in calls, and fails those entered in failures. Waiting happens on a fake
 * clock, so a timeout of fifteen seconds can be checked exactly without spending that time. Tests
 * first arrange the fixture's fields, then call tools(), and finally compare the stored service,
 * the order of the calls and the elapsed time.
 */
#include "service_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_service_manager.h"
#include "path_text.h"

namespace zemora {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakeServiceManager;
using test::FakeServiceRecord;

// The current user in these tests. It differs from the SID in the earlier installation, so a
// reinstall has to replace it visibly.
const std::string kSid = "S-1-5-21-100-200-300-1001";

// The tools over an in-memory service manager and virtual time, installed from program.
class ServiceToolsTest : public ::testing::Test {
protected:
    // Each call builds a new ServiceTools over the same manager and clock, so effects and elapsed
    // time add up within a test. The lambdas read the fixture when they are called, so a program
    // path or failure set earlier in the test takes effect.
    ServiceTools tools() {
        return ServiceTools({
            .connect = manager.connector(),
            .executablePath = [this]() -> Result<std::filesystem::path> {
                if (executableFailure) {
                    return std::unexpected(*executableFailure);
                }
                return program;
            },
            .currentUserSID = [this]() -> Result<std::string> {
                if (sidFailure) {
                    return std::unexpected(*sidFailure);
                }
                return kSid;
            },
            .clock = clock.clock(),
        });
    }

    // An installation made earlier, from another folder, for another user, with settings
    // an administrator may have changed since.
    void addEarlierInstallation(ServiceState state) {
        // Command line, start type, display name and description all differ from what a first
        // install writes, so a test can tell which of them a reinstall replaced and which it kept.
        manager.add(
            kServiceName,
            {.config = {.commandLine = R"("C:\Old Place\zemora-service.exe" run S-1-5-21-9)",
                        .startType = platform::StartType::Manual,
                        .displayName = "Renamed by the administrator",
                        .description = "An older description"},
             .status = {.state = state, .exitCode = 0}});
    }

    // Returns an empty record when nothing is registered, so the test goes on to report its
    // failures instead of reading an empty optional. ASSERT_TRUE is no choice here, since it needs
    // a function returning void.
    FakeServiceRecord registered() {
        const auto found = manager.find(kServiceName);
        EXPECT_TRUE(found) << "the service is not registered";
        return found.value_or(FakeServiceRecord{});
    }

    std::filesystem::path program =
        std::filesystem::temp_directory_path() / "zemora" / "zemora-service";
    FakeServiceManager manager;
    FakeClock clock;
    // While set, the matching lookup in tools() fails with this error instead of giving the path
    // or the SID.
    std::optional<Error> executableFailure;
    std::optional<Error> sidFailure;
};

TEST_F(ServiceToolsTest, InstallRegistersTheServiceForThisUserAndStartsIt) {
    ASSERT_TRUE(tools().install());
    ASSERT_TRUE(manager.created);
    EXPECT_EQ(manager.created->name, "ZemoraVPN");
    EXPECT_EQ(manager.created->displayName, "Zemora VPN tunnel");
    EXPECT_EQ(manager.created->description,
              "Runs the Zemora VPN tunnel so the app does not need to be elevated.");
    EXPECT_EQ(manager.created->startType, platform::StartType::Automatic);
    // The temporary folder has no blanks on the test machines, so nothing is quoted.
    ASSERT_EQ(pathText(program).find(' '), std::string::npos);
    // Built as path, then "run", then SID: the same argument layout that the service expects to
    // find in its image path at start.
    EXPECT_EQ(manager.created->commandLine, pathText(program) + " run " + kSid);
    EXPECT_EQ(registered().status.state, ServiceState::Running);
}

TEST_F(ServiceToolsTest, InstallQuotesAProgramPathWithBlanks) {
    program = std::filesystem::temp_directory_path() / "Zemora VPN" / "zemora-service";
    ASSERT_TRUE(tools().install());
    // The quotes enclose the path alone. Without them the blank in "Zemora VPN" would split the
    // path in two, and "run" would no longer be the second argument.
    EXPECT_EQ(registered().config.commandLine, "\"" + pathText(program) + "\" run " + kSid);
}

// A failed start does not undo the creation. The error says that the service was created, and the
// record stays behind in the Stopped state.
TEST_F(ServiceToolsTest, InstallThatCannotStartKeepsTheRegistration) {
    manager.failures["start"] = Error{"The service did not respond."};
    const auto installed = tools().install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text,
              "service created but would not start: The service did not respond.");
    EXPECT_EQ(registered().status.state, ServiceState::Stopped);
}

// One step of a first install that fails, and the complete error text the caller must get.
struct InstallFailureCase {
    const char* name;
    std::string failing;  // "executable", "sid" or an operation of the manager
    std::string text;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const InstallFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class InstallFailureTest : public ServiceToolsTest,
                           public ::testing::WithParamInterface<InstallFailureCase> {};

TEST_P(InstallFailureTest, SaysWhatFailed) {
    const Error cause{"Access is denied."};
    if (GetParam().failing == "executable") {
        executableFailure = Error{"locating own executable: Access is denied."};
    } else if (GetParam().failing == "sid") {
        sidFailure = cause;
    } else {
        // Any other value is taken as the name of a manager operation, which the fake then
        // refuses.
        manager.failures[GetParam().failing] = cause;
    }
    const auto installed = tools().install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, GetParam().text);
    // Whichever step failed, no half-made registration may be left.
    EXPECT_FALSE(manager.find(kServiceName));
}

// An open that is refused must be reported as an error and not be mistaken for a service that does
// not exist, which is the case where install goes on to create one. A refused create passes its
// error on without a prefix.
INSTANTIATE_TEST_SUITE_P(
    Rows, InstallFailureTest,
    ::testing::Values(
        InstallFailureCase{"OwnPath", "executable", "locating own executable: Access is denied."},
        InstallFailureCase{"CurrentUser", "sid", "resolving current user: Access is denied."},
        InstallFailureCase{
            "NotElevated", "connect",
            "connecting to the service manager (are you elevated?): Access is denied."},
        InstallFailureCase{"Create", "create", "Access is denied."},
        InstallFailureCase{"OpenRefused", "open", "opening ZemoraVPN: Access is denied."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ServiceToolsTest, SecondInstallRepointsARunningServiceAndRestartsIt) {
    addEarlierInstallation(ServiceState::Running);
    ASSERT_TRUE(tools().install());

    const auto service = registered();
    // Re-pointing is expected to quote the path even when it has no blanks, unlike a first
    // install, which leaves such a path bare.
    EXPECT_EQ(service.config.commandLine, "\"" + pathText(program) + "\" run " + kSid);
    // The start type is set back to Automatic, while the display name and description keep the
    // administrator's changes.
    EXPECT_EQ(service.config.startType, platform::StartType::Automatic);
    EXPECT_EQ(service.config.displayName, "Renamed by the administrator");
    EXPECT_EQ(service.config.description, "An older description");
    EXPECT_EQ(service.status.state, ServiceState::Running);
    EXPECT_FALSE(manager.created) << "an existing service is never created again";
    // Read, re-point, stop, wait until stopped (the fake takes three queries), start.
    EXPECT_EQ(manager.calls,
              (std::vector<std::string>{"connect", "open ZemoraVPN", "queryConfig", "changeConfig",
                                        "queryStatus", "sendStop", "queryStatus", "queryStatus",
                                        "queryStatus", "start"}));
    // After the stop, the first two queries find the service still stopping and each is followed
    // by a 300 ms pause; the third finds it stopped. That makes 2 * 300 = 600 ms.
    EXPECT_EQ(clock.elapsed(), 600ms);
}

// The state query before the stop already shows Stopped, so no stop request is sent.
TEST_F(ServiceToolsTest, SecondInstallOfAStoppedServiceOnlyStartsIt) {
    addEarlierInstallation(ServiceState::Stopped);
    ASSERT_TRUE(tools().install());
    EXPECT_TRUE(manager.callsNamed("sendStop").empty());
    EXPECT_EQ(registered().status.state, ServiceState::Running);
}

// An unreadable state is no reason to give up: the stop is skipped and the start is tried anyway.
TEST_F(ServiceToolsTest, SecondInstallStartsEvenWhenTheStateCannotBeRead) {
    addEarlierInstallation(ServiceState::Stopped);
    manager.failures["queryStatus"] = Error{"The handle is invalid."};
    ASSERT_TRUE(tools().install());
    EXPECT_TRUE(manager.callsNamed("sendStop").empty());
    EXPECT_EQ(manager.calls.back(), "start");
}

TEST_F(ServiceToolsTest, SecondInstallGivesUpWaitingAfterFifteenSeconds) {
    addEarlierInstallation(ServiceState::Running);
    // A value of -1 makes the fake stay in the stopping state however often it is queried.
    manager.stopQueries = -1;
    const auto installed = tools().install();
    ASSERT_FALSE(installed);
    // The start is still attempted after the timeout, and the error comes from the manager
    // refusing to start a service that has not stopped.
    EXPECT_EQ(installed.error().text,
              std::string("service updated but would not start: ") + test::kAlreadyRunningText);
    EXPECT_EQ(clock.elapsed(), 15s);
    // The query before the stop, then one every 300 ms for 15 s.
    EXPECT_EQ(manager.callsNamed("queryStatus").size(), 1u + 50u);
}

// One manager operation that fails while an existing service is being updated, and the words
// install must put before the cause.
struct ReinstallFailureCase {
    const char* name;
    std::string operation;
    std::string prefix;  // before the cause; "<path>" stands for the program's path
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ReinstallFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class ReinstallFailureTest : public ServiceToolsTest,
                             public ::testing::WithParamInterface<ReinstallFailureCase> {};

TEST_P(ReinstallFailureTest, SaysWhatFailed) {
    // A stopped service needs no stop or waiting, so the row for "start" reaches that call
    // directly.
    addEarlierInstallation(ServiceState::Stopped);
    manager.failures[GetParam().operation] = Error{"Access is denied."};
    const auto installed = tools().install();
    ASSERT_FALSE(installed);
    std::string expected = GetParam().prefix + "Access is denied.";
    if (const auto at = expected.find("<path>"); at != std::string::npos) {
        // The 6 is the length of "<path>". The placeholder is filled in here because the temporary
        // folder differs between machines.
        expected.replace(at, 6, pathText(program));
    }
    EXPECT_EQ(installed.error().text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReinstallFailureTest,
    ::testing::Values(ReinstallFailureCase{"ReadingConfig", "queryConfig",
                                           "reading the existing service config: "},
                      ReinstallFailureCase{"WritingConfig", "changeConfig",
                                           "re-pointing the service at <path>: "},
                      ReinstallFailureCase{"Starting", "start",
                                           "service updated but would not start: "}),
    [](const auto& row) { return std::string(row.param.name); });

// The configuration is written before the stop request. When the write fails, the old service
// therefore keeps running with its old command line.
TEST_F(ServiceToolsTest, ReinstallThatCannotWriteLeavesTheServiceAsItWas) {
    addEarlierInstallation(ServiceState::Running);
    manager.failures["changeConfig"] = Error{"Access is denied."};
    ASSERT_FALSE(tools().install());
    EXPECT_EQ(registered().config.commandLine,
              R"("C:\Old Place\zemora-service.exe" run S-1-5-21-9)");
    EXPECT_EQ(registered().status.state, ServiceState::Running);
}

// Unlike a reinstall, uninstall asks for the stop without querying the state first. It removes the
// service only after the third query has seen it stopped.
TEST_F(ServiceToolsTest, UninstallStopsARunningServiceAndRemovesIt) {
    addEarlierInstallation(ServiceState::Running);
    ASSERT_TRUE(tools().uninstall());
    EXPECT_FALSE(manager.find(kServiceName));
    EXPECT_EQ(manager.calls,
              (std::vector<std::string>{"connect", "open ZemoraVPN", "sendStop", "queryStatus",
                                        "queryStatus", "queryStatus", "remove"}));
}

// The manager refuses to stop a service that is not running. Uninstall has to pass over that
// refusal and remove the service without any pause.
TEST_F(ServiceToolsTest, UninstallOfAStoppedServiceIgnoresTheRefusedStop) {
    addEarlierInstallation(ServiceState::Stopped);
    ASSERT_TRUE(tools().uninstall());
    EXPECT_FALSE(manager.find(kServiceName));
    EXPECT_EQ(clock.elapsed(), 0ms);
}

// The timeout limits the wait but does not cancel the removal, so uninstall still succeeds for a
// service that hangs while stopping.
TEST_F(ServiceToolsTest, UninstallRemovesAServiceThatWillNotStopAfterFifteenSeconds) {
    addEarlierInstallation(ServiceState::Running);
    manager.stopQueries = -1;
    ASSERT_TRUE(tools().uninstall());
    EXPECT_EQ(clock.elapsed(), 15s);
    EXPECT_FALSE(manager.find(kServiceName));
}

// One failing command: the verb to run, whether a service is registered, which manager operation
// is refused, and the full error text.
struct ToolFailureCase {
    const char* name;
    std::string verb;  // "uninstall", "start" or "stop"
    bool installed;
    std::string operation;  // the manager's failing operation; empty: none
    std::string text;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ToolFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class ToolFailureTest : public ServiceToolsTest,
                        public ::testing::WithParamInterface<ToolFailureCase> {};

TEST_P(ToolFailureTest, SaysWhatFailed) {
    if (GetParam().installed) {
        // Registered as Stopped, which lets a start reach the manager and makes a plain stop fail
        // with the manager's own "not active" text.
        addEarlierInstallation(ServiceState::Stopped);
    }
    if (!GetParam().operation.empty()) {
        manager.failures[GetParam().operation] = Error{"Access is denied."};
    }
    auto serviceTools = tools();
    // Uninstall has its own method, while "start" and "stop" are passed to control() as text.
    const auto result = GetParam().verb == "uninstall" ? serviceTools.uninstall()
                                                       : serviceTools.control(GetParam().verb);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, GetParam().text);
}

// The same refused connection reads differently by verb: uninstall adds the hint about being
// elevated, while start and stop pass the cause on bare.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolFailureTest,
    ::testing::Values(
        ToolFailureCase{"UninstallNotInstalled", "uninstall", false, "",
                        "ZemoraVPN is not installed"},
        ToolFailureCase{"UninstallNotElevated", "uninstall", true, "connect",
                        "connecting to the service manager (are you elevated?): Access is denied."},
        ToolFailureCase{"UninstallOpenRefused", "uninstall", true, "open",
                        "opening ZemoraVPN: Access is denied."},
        ToolFailureCase{"UninstallDelete", "uninstall", true, "remove", "Access is denied."},
        ToolFailureCase{"StartNotInstalled", "start", false, "", "ZemoraVPN is not installed"},
        ToolFailureCase{"StopNotInstalled", "stop", false, "", "ZemoraVPN is not installed"},
        ToolFailureCase{"StartNoManager", "start", true, "connect", "Access is denied."},
        ToolFailureCase{"StopNoManager", "stop", true, "connect", "Access is denied."},
        ToolFailureCase{"StartRefused", "start", true, "start", "Access is denied."},
        ToolFailureCase{"StopWhenStopped", "stop", true, "", test::kNotActiveText}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ServiceToolsTest, StartStartsTheService) {
    addEarlierInstallation(ServiceState::Stopped);
    ASSERT_TRUE(tools().control("start"));
    EXPECT_EQ(registered().status.state, ServiceState::Running);
}

TEST_F(ServiceToolsTest, StopSendsTheRequestAndDoesNotWait) {
    addEarlierInstallation(ServiceState::Running);
    ASSERT_TRUE(tools().control("stop"));
    // The fake finishes stopping only after further status queries. Since control() makes none,
    // the service is still StopPending when it returns.
    EXPECT_EQ(registered().status.state, ServiceState::StopPending);
    EXPECT_TRUE(manager.callsNamed("queryStatus").empty());
    EXPECT_EQ(clock.elapsed(), 0ms);
}

// One course of waitForStop(), with the number of status queries and the virtual time it must
// take.
struct WaitCase {
    const char* name;
    ServiceState initial;
    int stopQueries;  // -1: never stops
    bool queryFails;
    std::size_t queries;
    std::chrono::milliseconds elapsed;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const WaitCase& row, std::ostream* out) {
    *out << row.name;
}

class WaitForStopTest : public ::testing::TestWithParam<WaitCase> {};

// Calls waitForStop() directly on an opened service, so no other step of install or uninstall adds
// to the query count or the time.
TEST_P(WaitForStopTest, PollsEveryThreeHundredMillisecondsUntilDone) {
    FakeServiceManager manager;
    manager.stopQueries = GetParam().stopQueries;
    manager.add(kServiceName, {.config = {}, .status = {.state = GetParam().initial}});
    if (GetParam().queryFails) {
        manager.failures["queryStatus"] = Error{"The handle is invalid."};
    }
    // The first pair of parentheses gets the connecting function from the fake and the second pair
    // calls it.
    auto connection = manager.connector()();
    ASSERT_TRUE(connection);
    auto service = (*connection)->open(kServiceName);
    // Two checks in one: that the open did not fail, and that the service it gave is not empty.
    // Both must hold before the double dereference below.
    ASSERT_TRUE(service && *service);
    // A service that is already stopped would refuse the request, so only a running one is asked
    // to stop.
    if (GetParam().initial == ServiceState::Running) {
        ASSERT_TRUE((*service)->sendStop());
    }
    FakeClock clock;
    waitForStop(**service, kStopTimeout, clock.clock());
    EXPECT_EQ(manager.callsNamed("queryStatus").size(), GetParam().queries);
    EXPECT_EQ(clock.elapsed(), GetParam().elapsed);
    // The total time alone could hide uneven pauses, so each one is checked as well.
    for (const auto pause : clock.sleeps) {
        EXPECT_EQ(pause, 300ms);
    }
}

// In the row that never stops, each of the 50 queries is followed by a pause, 50 * 300 ms = 15 s,
// and no query follows the last pause. An unreadable state ends the wait after a single query
// instead of using up the timeout.
INSTANTIATE_TEST_SUITE_P(
    Rows, WaitForStopTest,
    ::testing::Values(WaitCase{"AlreadyStopped", ServiceState::Stopped, 0, false, 1, 0ms},
                      WaitCase{"StopsOnTheThirdLook", ServiceState::Running, 2, false, 3, 600ms},
                      WaitCase{"NeverStops", ServiceState::Running, -1, false, 50, 15000ms},
                      WaitCase{"StateUnreadable", ServiceState::Running, -1, true, 1, 0ms}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora
