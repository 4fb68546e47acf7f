// The service tools and the service host on Linux: install, re-point, start, stop and
// uninstall drive a stand-in systemctl that records its calls (the test machines have no
// systemd), and the host is started the way the unit written by install starts it.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>

#include "debug_host_fixture.h"

namespace zemora::test {
namespace {

// Checks the Linux service end to end by running the real program as a child process and comparing
// its exit status, printed lines, unit file and systemctl calls with exact expectations. Each
// ServiceUnitTest case works in its own folders: a verb run through tool() leaves a unit file and
// a call record there, and the helpers read both back from disk. Most cases therefore install
// first, then clear the call record so that only the verb under test is compared. Host cases go on
// to parse the written unit and launch its command directly, reading service.log afterwards.
// ConsoleRunTest covers the opposite case, where run is typed by hand.
const std::string kIdle = R"({"ok":true,"running":false})";
const std::string kUnit = "zemora-vpn.service";

// The value of a "key=" line of the unit, or of all of them.
std::vector<std::string> unitValues(const std::string& unit, const std::string& key) {
    // Matching the key together with its equals sign keeps a longer key with the same beginning
    // out. Section headers are ignored, so values from repeated sections are collected in file
    // order. A missing key gives an empty list, which lets one comparison check both the count and
    // the text.
    std::vector<std::string> values;
    for (const auto& line : linesOf(unit)) {
        if (line.starts_with(key + "=")) {
            values.push_back(line.substr(key.size() + 1));
        }
    }
    return values;
}

// What a finished tool printed.
struct ToolRun {
    // Stays -1 when the tool could not be started or did not exit in time, so it cannot be
    // mistaken for the 0 and 1 the tests expect.
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

class ServiceUnitTest : public DebugHostTest {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so no case goes on without
        // its folders.
        if (::geteuid() != 0) {
            GTEST_SKIP() << "installing needs root";
        }
        install();
        std::filesystem::create_directories(standIn());
        std::filesystem::create_directories(unitDir());
        // The copy has to be named systemctl for a PATH lookup to find it. copy_file does not
        // create parent folders, so the directory is made first.
        std::filesystem::copy_file(ZEMORA_SYSTEMCTL_STAND_IN, standIn() / "systemctl");
    }

    std::filesystem::path standIn() const { return dir() / "systemctl-stand-in"; }
    std::filesystem::path unitDir() const { return dir() / "units"; }
    std::filesystem::path unitFile() const { return unitDir() / kUnit; }
    std::string unit() const { return readFileBytes(unitFile()); }
    std::vector<std::string> calls() const { return linesOf(readFileBytes(standIn() / "calls")); }
    // Removing a file that does not exist is not an error here, so this can be called before
    // anything was recorded.
    void forgetCalls() const { std::filesystem::remove(standIn() / "calls"); }

    // Runs a verb of the service copy in folder, with the stand-in first on PATH and the
    // unit directory redirected. Under sudo the invoking user is the one recorded.
    ToolRun tool(const std::string& verb, const std::filesystem::path& folder) {
        // The 4321 passed as SUDO_UID is the number the tests later look for after "run" in
        // ExecStart.
        auto started = HostProcess::start(folder / serviceProgramName(), {verb},
                                          {{"PATH", standIn().string() + ":/usr/bin:/bin"},
                                           {"ZEMORA_SYSTEMD_UNIT_DIR", unitDir().string()},
                                           {"SUDO_UID", "4321"}});
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the early return follows. The message, and with it error(), is evaluated only when the
        // expectation fails.
        EXPECT_TRUE(started) << started.error();
        ToolRun run;
        if (!started) {
            return run;
        }
        // A timeout yields nullopt and becomes -1. Waiting for the exit before reading means the
        // lists cover the whole run.
        run.status = started->waitExit().value_or(-1);
        while (auto line = started->stdoutLine(kEventTimeout)) {
            run.out.push_back(*line);
        }
        while (auto line = started->stderrLine(kEventTimeout)) {
            run.err.push_back(*line);
        }
        return run;
    }
    ToolRun tool(const std::string& verb) { return tool(verb, binDir()); }

    // Another folder with a copy of the service, as a second installation would have.
    std::filesystem::path otherFolder() {
        // The space in the folder name is deliberate: it makes install quote the program path in
        // ExecStart, which the re-pointing test checks.
        const auto folder = dir() / "other place";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(binDir() / serviceProgramName(), folder / serviceProgramName(),
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }

    // Starts the program of the unit's ExecStart= with the unit's Environment= and the
    // INVOCATION_ID systemd gives every unit, in this test's channel and state folders.
    HostProcess startAsTheUnit() {
        // The unit is read from disk at this moment, so edits a test made after install take
        // effect.
        const auto execStart = unitValues(unit(), "ExecStart");
        EXPECT_EQ(execStart.size(), 1u) << unit();
        // Words are split at white space only, without regard to quotes: "/x/service run 4321"
        // gives the program /x/service and the arguments run and 4321. This suits a unit installed
        // from a path without spaces, not one from otherFolder(). An absent ExecStart gives an
        // empty stream instead of a call to front() on an empty vector.
        std::istringstream words(execStart.empty() ? std::string() : execStart.front());
        std::string program;
        words >> program;
        std::vector<std::string> args;
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        auto environment = hostEnvironmentIn(dir());
        for (const auto& assignment : unitValues(unit(), "Environment")) {
            // Only the first equals sign separates name and value, so A=b=c becomes A with the
            // value b=c.
            const auto equals = assignment.find('=');
            environment.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
        }
        environment.emplace_back("INVOCATION_ID", "4f2c3c1b8e2d4a0f9a6b7c8d9e0f1a2b");
        auto started = HostProcess::start(program, args, environment);
        if (!started) {
            // There is no empty HostProcess to return, so a failed start is thrown, and the test
            // framework reports it as a failure of the test.
            throw std::runtime_error("starting the unit's program: " + started.error());
        }
        // HostProcess can only be moved, so it is taken out of the expected explicitly.
        return std::move(*started);
    }

    // The messages of service.log, each line checked for its RFC 3339 stamp.
    std::vector<std::string> serviceLog() {
        // Group 1 is the zone and group 2 the message. Being static, the pattern is compiled once.
        static const std::regex stamped(
            R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) (.*)$)");
        std::vector<std::string> messages;
        for (const auto& line : linesOf(readFileBytes(stateDir() / "service.log"))) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(line, match, stamped)) << line;
            // A successful match has three entries, a failed one none. In the failed case the raw
            // line is kept, so it also shows up in the caller's comparison.
            messages.push_back(match.size() > 2 ? match[2].str() : line);
        }
        return messages;
    }
};

// A service registered from a folder that others can change would run their program as root.
TEST_F(ServiceUnitTest, InstallFromAFolderOthersCanChangeIsRefused) {
    const auto folder = otherFolder();
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const auto run = tool("install", folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::vector<std::string>{"install: refusing to install from " +
                                                folder.string() + ": " + folder.string() +
                                                " can be changed by others than root"});
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
    EXPECT_FALSE(std::filesystem::exists(standIn() / "calls")) << "systemctl was called";
}

TEST_F(ServiceUnitTest, InstallWritesTheUnitEnablesAndStartsIt) {
    const auto run = tool("install");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::vector<std::string>{"installed and started ZemoraVPN"});
    EXPECT_TRUE(run.err.empty());

    const auto text = unit();
    EXPECT_EQ(unitValues(text, "ExecStart"),
              std::vector<std::string>{(binDir() / serviceProgramName()).string() + " run 4321"});
    EXPECT_EQ(unitValues(text, "Description"),
              std::vector<std::string>{
                  "Runs the Zemora VPN tunnel so the app does not need to be elevated."});
    EXPECT_EQ(unitValues(text, "Restart"), std::vector<std::string>{"no"});
    EXPECT_EQ(unitValues(text, "WantedBy"), std::vector<std::string>{"multi-user.target"});
    // The order matters: systemd must reload before it knows the new unit file. A first install
    // asks for no state, unlike the re-pointing case below.
    EXPECT_EQ(calls(), (std::vector<std::string>{"daemon-reload", "enable --quiet " + kUnit,
                                                 "start " + kUnit}));
}

TEST_F(ServiceUnitTest, SecondInstallFromAnotherFolderRepointsAndRestarts) {
    ASSERT_EQ(tool("install").status, 0);
    // Since then an administrator added a setting of their own.
    std::ofstream(unitFile(), std::ios::app) << "[Service]\nNice=5\n";
    forgetCalls();

    const auto folder = otherFolder();
    const auto run = tool("install", folder);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::vector<std::string>{"installed and started ZemoraVPN"});

    const auto text = unit();
    // Both the quotes around the spaced path and the new folder are checked; a single value shows
    // that the old command was replaced, not joined by a second one.
    EXPECT_EQ(
        unitValues(text, "ExecStart"),
        std::vector<std::string>{"\"" + (folder / serviceProgramName()).string() + "\" run 4321"});
    // The appended setting must survive the re-pointing, while the single Description shows that
    // the unit's text was not written twice.
    EXPECT_EQ(unitValues(text, "Nice"), std::vector<std::string>{"5"});
    EXPECT_EQ(unitValues(text, "Description").size(), 1u);
    const std::string show = "show --property=ActiveState --property=ExecMainStatus " + kUnit;
    // A stop with --no-block returns before the unit is down, so the state is asked again before
    // the start. Without a completed stop, the old program could still be running.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "is-enabled " + kUnit, "daemon-reload", "enable --quiet " + kUnit, show,
                           "stop --no-block " + kUnit, show, "start " + kUnit}));
}

TEST_F(ServiceUnitTest, StartAndStopCallSystemctlAndPrintNothing) {
    ASSERT_EQ(tool("install").status, 0);
    forgetCalls();
    const auto stopped = tool("stop");
    EXPECT_EQ(stopped.status, 0);
    EXPECT_TRUE(stopped.out.empty() && stopped.err.empty());
    const auto started = tool("start");
    EXPECT_EQ(started.status, 0);
    EXPECT_TRUE(started.out.empty() && started.err.empty());
    // The stop verb only requests the stop: no show call follows it, unlike in install and
    // uninstall.
    EXPECT_EQ(calls(), (std::vector<std::string>{"stop --no-block " + kUnit, "start " + kUnit}));
}

TEST_F(ServiceUnitTest, AFailedStartPrintsSystemctlsComplaintAfterTheVerb) {
    ASSERT_EQ(tool("install").status, 0);
    std::ofstream(standIn() / "fail-start") << "Failed to start " << kUnit << ": Access denied\n";
    const auto run = tool("start");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::vector<std::string>{"start: Failed to start " + kUnit + ": Access denied"});
}

TEST_F(ServiceUnitTest, UninstallStopsDisablesAndRemovesTheUnitOnce) {
    ASSERT_EQ(tool("install").status, 0);
    forgetCalls();
    const auto removed = tool("uninstall");
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(removed.out, std::vector<std::string>{"removed ZemoraVPN"});
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
    const std::string show = "show --property=ActiveState --property=ExecMainStatus " + kUnit;
    // The unit is stopped and its state read before it is disabled, and the reload comes last so
    // that systemd forgets the removed file.
    EXPECT_EQ(calls(), (std::vector<std::string>{"stop --no-block " + kUnit, show,
                                                 "disable --quiet " + kUnit, "daemon-reload"}));

    const auto again = tool("uninstall");
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.out.empty());
    EXPECT_EQ(again.err, std::vector<std::string>{"uninstall: ZemoraVPN is not installed"});
}

TEST_F(ServiceUnitTest, StartAndStopOfAServiceThatIsNotInstalledSaySo) {
    // Declaring verb as std::string converts each literal, which the concatenation in the expected
    // message relies on.
    for (const std::string verb : {"start", "stop"}) {
        const auto run = tool(verb);
        EXPECT_EQ(run.status, 1) << verb;
        EXPECT_EQ(run.err, std::vector<std::string>{verb + ": ZemoraVPN is not installed"});
    }
}

TEST_F(ServiceUnitTest, TheUnitsHostServesTheSocketAndStopsTheTunnelOnSigterm) {
    ASSERT_EQ(tool("install").status, 0);
    auto host = startAsTheUnit();
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
    const auto tunnelPid = startTunnel("{}");
    ASSERT_NE(tunnelPid, 0u);

    // SIGTERM is sent directly because HostProcess::kill() forces termination and would leave the
    // host no chance to clean up. A host that died from the signal would report 128 + 15 = 143, so
    // the 0 expected next proves an orderly exit.
    ASSERT_EQ(::kill(static_cast<pid_t>(host.pid()), SIGTERM), 0);
    EXPECT_EQ(host.waitExit(), 0);
    // The tunnel is a process of its own, so the host's exit alone says nothing about it.
    EXPECT_TRUE(waitProcessGone(tunnelPid, kEventTimeout)) << "the tunnel outlived the service";
    EXPECT_FALSE(std::filesystem::exists(channel())) << "the socket file was left behind";
    // Service mode writes its log to the file, never to the console.
    EXPECT_EQ(host.stdoutLine(kEventTimeout), std::nullopt);
    EXPECT_EQ(serviceLog(),
              (std::vector<std::string>{"listening on " + channel(), "tunnel started"}));
}

TEST_F(ServiceUnitTest, AUnitWithoutRunAndTheUidStopsAtOnceWithExitCodeOne) {
    ASSERT_EQ(tool("install").status, 0);
    // An administrator cut the arguments off the command.
    const auto program = (binDir() / serviceProgramName()).string();
    auto text = unit();
    // The 9 is the length of " run 4321", so only the program path remains. If the text is not
    // found, replace() throws and the test fails instead of running an unchanged unit.
    text.replace(text.find(program + " run 4321"), program.size() + 9, program);
    std::ofstream(unitFile(), std::ios::trunc) << text;

    auto host = startAsTheUnit();
    EXPECT_EQ(host.waitExit(), 1);
    // The refusal must reach the log file even though the host never served. The hex escapes are
    // the UTF-8 bytes of a dash.
    EXPECT_EQ(serviceLog(),
              std::vector<std::string>{"refusing to start: service image path is missing its "
                                       "\"run <sid>\" arguments \xE2\x80\x94 reinstall"});
}

// One way of typing run in a console. The second row carries an INVOCATION_ID, showing that this
// variable alone does not make the program accept run.
struct ConsoleRunCase {
    const char* name;
    Environment environment;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ConsoleRunCase& row, std::ostream* out) {
    *out << row.name;
}

// Derives from DebugHostTest directly, so the root check of ServiceUnitTest does not apply.
class ConsoleRunTest : public DebugHostTest,
                       public ::testing::WithParamInterface<ConsoleRunCase> {};

TEST_P(ConsoleRunTest, RunTypedInAConsoleIsAUsageError) {
    install();
    auto process = spawnService({"run", "0"}, GetParam().environment);
    // Status 2 marks wrong usage, apart from the 1 of a refused or failed verb. The missing log
    // shows that service mode was never entered.
    EXPECT_EQ(process.waitExit(), 2);
    EXPECT_EQ(process.stderrLine(), "usage: zemora-service install|uninstall|start|stop|debug");
    EXPECT_FALSE(std::filesystem::exists(stateDir() / "service.log"));
}

// The last argument names each test after its row instead of its index; such names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rows, ConsoleRunTest,
                         ::testing::Values(ConsoleRunCase{"PlainConsole", {}},
                                           ConsoleRunCase{"ShellOfATerminalUnit",
                                                          {{"INVOCATION_ID",
                                                            "4f2c3c1b8e2d4a0f9a6b7c8d9e0f1a2b"}}}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::test
