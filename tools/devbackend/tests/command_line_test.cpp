// Starting the stand-in: the port announcement, loopback only, usage errors, and a clean
// stop on SIGTERM.

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

// The DevBackendProcess constructor already throws unless the first line holds PORT=, so what is
// left to prove is that the line is nothing but PORT=<n> and that HTTP answers on that number.
TEST(CommandLine, PrintsThePortFirstAndServesOnIt) {
    DevBackendProcess backend;

    EXPECT_GT(backend.port(), 0);
    EXPECT_EQ(backend.lines().front(), "PORT=" + std::to_string(backend.port()));
    auto reply = backend.client().Get("/ip");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

TEST(CommandLine, LogsOneLinePerRequest) {
    DevBackendProcess backend;

    // No token is sent, which is why the log line is expected to end in 401. The reply itself is
    // ignored.
    backend.client().Get("/api/me");

    EXPECT_TRUE(backend.waitForLine("GET /api/me 401").has_value());
}

TEST(CommandLine, StopsCleanlyOnSigterm) {
    DevBackendProcess backend;

    // stop() gives 128 plus the signal number for a process killed by a signal, so dying of
    // SIGTERM would show as 143. A 0 means the process handled the signal and exited by itself.
    EXPECT_EQ(backend.stop(), 0);
    // The last lines may still be on their way through the reader thread after the exit, so the
    // test waits for this one.
    EXPECT_TRUE(backend.waitForLine("stopped").has_value());
}

struct Refusal {
    // Becomes the suffix of the test name, so it must be unique in the list and hold just letters,
    // digits or underscores.
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, ExitsWithStatus2AndSaysWhy) {
    auto run = runToCompletion(GetParam().args);

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

// The port 70000 is above the 16-bit maximum of 65535 and gets the same message as a missing port.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusalTest,
    ::testing::Values(
        Refusal{"anyAddress", {"--listen", "0.0.0.0:0"}, "refusing to listen on 0.0.0.0"},
        Refusal{"privateAddress", {"--listen", "192.168.1.10:0"}, "refusing to listen"},
        Refusal{"ipv6Any", {"--listen", "[::]:0"}, "refusing to listen"},
        Refusal{"noListen", {"--print-port"}, "--listen HOST:PORT is required"},
        Refusal{"noPort", {"--listen", "127.0.0.1"}, "--listen needs HOST:PORT"},
        Refusal{"badPort", {"--listen", "127.0.0.1:70000"}, "--listen needs HOST:PORT"},
        Refusal{"unknown", {"--listen", "127.0.0.1:0", "--verbose"}, "unknown argument: --verbose"},
        Refusal{"versionAlone",
                {"--listen", "127.0.0.1:0", "--update-version", "1.0.4"},
                "--update-version and --update-build go together"},
        Refusal{"badVersion",
                {"--listen", "127.0.0.1:0", "--update-version", "a/b", "--update-build", "3"},
                "update: version"}),
    [](const auto& row) { return row.param.name; });

TEST(CommandLine, HelpPrintsTheUsageAndSucceeds) {
    auto run = runToCompletion({"--help"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("--listen HOST:PORT"), std::string::npos);
}

TEST(CommandLine, APortInUseIsReportedAsAFailure) {
    DevBackendProcess first;

    // The first process must stay alive during this run, since it holds the port. The failure
    // gives status 1, apart from the 2 used for bad arguments.
    auto run = runToCompletion({"--listen", "127.0.0.1:" + std::to_string(first.port())});

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find("cannot listen"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zemora::devbackend::testing
