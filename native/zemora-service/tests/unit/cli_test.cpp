/*
 * Runs dispatch() once per table row and compares its exit status, both output texts and the verbs
 * it called. RecordingVerbs hands dispatch() callbacks that write into the recorder instead of
 * touching the system, and they succeed or fail as the row says. The recorder and the two string
 * streams live in the test body, so they can be read after dispatch() has returned.
 */
#include "cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "service_tools.h"

namespace zemora {
namespace {

// Verbs that record what ran and succeed, or fail with failure when it is set.
struct RecordingVerbs {
    // Entries are added in call order, so comparing the whole list also catches a verb that ran
    // twice or out of turn.
    std::vector<std::string> ran;
    // An empty text stands for success, so a failure without a message cannot be expressed here.
    std::string failure;

    // The callbacks record themselves before they ask for the outcome, so a failing verb still
    // shows in ran: InstallFails expects "install" there together with status 1.
    Status outcome() {
        if (failure.empty()) {
            return {};
        }
        return fail(failure);
    }
    // The callbacks capture this, so the recorder must stay alive and at the same address for as
    // long as the returned Verbs may be called.
    Verbs verbs() {
        return {
            .install =
                [this] {
                    ran.push_back("install");
                    return outcome();
                },
            .uninstall =
                [this] {
                    ran.push_back("uninstall");
                    return outcome();
                },
            .control =
                [this](const std::string& verb) {
                    // start and stop share this one callback; the prefix shows that they came
                    // through it, as in "control start".
                    ran.push_back("control " + verb);
                    return outcome();
                },
            .debug =
                [this] {
                    ran.push_back("debug");
                    return outcome();
                },
        };
    }
};

// Rows fill the fields by position, and out and err have the same type, so swapping them in a row
// compiles and shows up only when the test runs.
struct DispatchCase {
    // Becomes the last part of the test's name, which GoogleTest requires to be unique and made of
    // ASCII letters, digits and underscores.
    const char* name;
    // The whole argument vector, program name first; it may be empty, as in NoArgumentsAtAll.
    std::vector<std::string> args;
    std::string failure;  // what the verb fails with; empty: it succeeds
    // The rows expect 0 for success, 1 for a verb that failed and 2 for a usage error.
    int status;
    std::string out;
    std::string err;
    // Empty in the usage rows, which shows that a bad command line runs no verb.
    std::vector<std::string> ran;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const DispatchCase& row, std::ostream* out) {
    *out << row.name;
}

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, RunsTheVerbAndReports) {
    RecordingVerbs recorder{.ran = {}, .failure = GetParam().failure};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(dispatch(GetParam().args, recorder.verbs(), out, err), GetParam().status);
    EXPECT_EQ(out.str(), GetParam().out);
    EXPECT_EQ(err.str(), GetParam().err);
    EXPECT_EQ(recorder.ran, GetParam().ran);
}

// The text for a program called zemora-service. Rows with another name spell the line out: an
// empty argument list leaves two spaces after the colon, and the Windows path loses its folders
// but keeps .exe.
const std::string kUsage = "usage: zemora-service install|uninstall|start|stop|debug\n";

// For a failing verb stderr holds the verb, a colon and the message: stop failing with "denied"
// would read "stop: denied" and a line feed. debug is the exception, its message is printed
// without a prefix.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, DispatchTest,
    ::testing::Values(
        DispatchCase{"NoVerb", {"zemora-service"}, "", 2, "", kUsage, {}},
        DispatchCase{
            "NoArgumentsAtAll", {}, "", 2, "", "usage:  install|uninstall|start|stop|debug\n", {}},
        DispatchCase{
            "RunIsNotAVerb", {"zemora-service", "run", "S-1-5-21-1"}, "", 2, "", kUsage, {}},
        DispatchCase{"VerbsAreCaseSensitive", {"zemora-service", "Install"}, "", 2, "", kUsage, {}},
        DispatchCase{"UnknownVerb", {"zemora-service", "restart"}, "", 2, "", kUsage, {}},
        DispatchCase{"ProgramNameFromAWindowsPath",
                     {"C:\\Program Files\\Zemora\\zemora-service.exe"},
                     "",
                     2,
                     "",
                     "usage: zemora-service.exe install|uninstall|start|stop|debug\n",
                     {}},
        DispatchCase{"ProgramNameFromAPosixPath",
                     {"/opt/zemora/bin/zemora-service", "x"},
                     "",
                     2,
                     "",
                     kUsage,
                     {}},
        DispatchCase{"Install",
                     {"zemora-service", "install"},
                     "",
                     0,
                     "installed and started ZemoraVPN\n",
                     "",
                     {"install"}},
        DispatchCase{"ArgumentsAfterTheVerbIgnored",
                     {"zemora-service", "install", "--force"},
                     "",
                     0,
                     "installed and started ZemoraVPN\n",
                     "",
                     {"install"}},
        DispatchCase{"InstallFails",
                     {"zemora-service", "install"},
                     "connecting to the service manager (are you elevated?): Access is denied.",
                     1,
                     "",
                     "install: connecting to the service manager (are you elevated?): Access is "
                     "denied.\n",
                     {"install"}},
        DispatchCase{"Uninstall",
                     {"zemora-service", "uninstall"},
                     "",
                     0,
                     "removed ZemoraVPN\n",
                     "",
                     {"uninstall"}},
        DispatchCase{"UninstallFails",
                     {"zemora-service", "uninstall"},
                     "ZemoraVPN is not installed",
                     1,
                     "",
                     "uninstall: ZemoraVPN is not installed\n",
                     {"uninstall"}},
        DispatchCase{
            "StartPrintsNothing", {"zemora-service", "start"}, "", 0, "", "", {"control start"}},
        DispatchCase{
            "StopPrintsNothing", {"zemora-service", "stop"}, "", 0, "", "", {"control stop"}},
        DispatchCase{"StopFails",
                     {"zemora-service", "stop"},
                     "The service has not been started.",
                     1,
                     "",
                     "stop: The service has not been started.\n",
                     {"control stop"}},
        DispatchCase{"StartFails",
                     {"zemora-service", "start"},
                     "denied",
                     1,
                     "",
                     "start: denied\n",
                     {"control start"}},
        DispatchCase{"DebugFailurePrintsItsMessageAlone",
                     {"zemora-service", "debug"},
                     "serve: listening on x: in use",
                     1,
                     "",
                     "serve: listening on x: in use\n",
                     {"debug"}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora
