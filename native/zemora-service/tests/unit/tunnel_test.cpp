#include "tunnel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/eventually.h"
#include "fakes/fake_system.h"
#include "path_text.h"
#include "statedir.h"
#include "support/scratch_dir.h"
#include "tunnel_program.h"

namespace zemora {
namespace {

using test::eventually;
using test::FakeSystem;

class TunnelTest : public ::testing::Test {
protected:
    // Must stay declared before tunnel: members are destroyed in reverse order, so the supervisor
    // joins its threads while the fakes they use still exist.
    FakeSystem system;
    Tunnel tunnel{40, system.deps()};

    // The index follows the order of starts: 0 is the program of the first start, 1 that of the
    // restart.
    std::shared_ptr<test::FakeProgram> program(std::size_t index) {
        return system.spawner.programs().at(index);
    }
};

TEST_F(TunnelTest, IsIdleUntilStarted) {
    const auto state = tunnel.running();
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.pid, 0u);
}

TEST_F(TunnelTest, StopWhenIdleDoesNothing) {
    // No run is recorded, so stopLocked returns before it reaches a kill.
    tunnel.stop();
    EXPECT_FALSE(tunnel.running().running);
    EXPECT_TRUE(system.spawner.calls().empty());
}

TEST_F(TunnelTest, StartWritesTheConfigAndRunsTheProgramWithIt) {
    const std::string config = "{ \"route\":{},\n \"outbounds\" : [] }";
    ASSERT_TRUE(tunnel.start(config));

    EXPECT_EQ(system.configOnDisk(), config);
    const auto calls = system.spawner.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, system.program());
    const std::vector<std::string> args{"run", "-c", pathText(system.stateDir() / "config.json"),
                                        "-D", pathText(system.stateDir() / "tunnel")};
    EXPECT_EQ(calls[0].args, args);
    const auto state = tunnel.running();
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.pid, program(0)->pid);
}

TEST_F(TunnelTest, BothOutputStreamsReachTheRing) {
    ASSERT_TRUE(tunnel.start("{}"));
    // The line ends in \r\n here and in \n below; neither ending may show up in the ring.
    program(0)->out->write("from stdout\r\n");
    // Each stream has its own drain thread, so nothing orders stdout against stderr. Waiting for
    // this line before writing the next one fixes the order compared at the end.
    ASSERT_TRUE(eventually([&] { return tunnel.logs().snapshot().size() == 1; }));
    program(0)->err->write("from stderr\n");
    ASSERT_TRUE(eventually([&] { return tunnel.logs().snapshot().size() == 2; }));
    EXPECT_EQ(tunnel.logs().snapshot(), (std::vector<std::string>{"from stdout", "from stderr"}));
}

TEST_F(TunnelTest, SecondStartKillsTheFirstAndReportsTheNewProgram) {
    ASSERT_TRUE(tunnel.start(R"({"fake":{"lines":1}})"));
    ASSERT_TRUE(tunnel.start(R"({"fake":{"lines":2}})"));

    EXPECT_TRUE(program(0)->killed());
    EXPECT_FALSE(program(1)->killed());
    EXPECT_EQ(system.configOnDisk(), R"({"fake":{"lines":2}})");
    const auto state = tunnel.running();
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.pid, program(1)->pid);
}

TEST_F(TunnelTest, ProgramEndingOnItsOwnIsReportedAndItsLinesStay) {
    ASSERT_TRUE(tunnel.start("{}"));
    program(0)->err->write("the config was refused\n");
    program(0)->exit();

    ASSERT_TRUE(eventually([&] { return !tunnel.running().running; }));
    // The ended run is still recorded, but once its exited flag is set running() returns the
    // default state with pid 0.
    EXPECT_EQ(tunnel.running().pid, 0u);
    // The waiter thread notices the exit and a drain thread delivers the line, in either order, so
    // a program seen as ended may still have its last line on the way.
    ASSERT_TRUE(eventually([&] { return !tunnel.logs().snapshot().empty(); }));
    EXPECT_EQ(tunnel.logs().snapshot().back(), "the config was refused");
    EXPECT_FALSE(program(0)->killed()) << "nothing is done about a program that ended";
}

TEST_F(TunnelTest, RingKeepsLinesAcrossRuns) {
    ASSERT_TRUE(tunnel.start("{}"));
    program(0)->out->write("first run\n");
    // The first line must be in the ring before the restart, or the drain threads of the two runs
    // could add their lines in either order.
    ASSERT_TRUE(eventually([&] { return tunnel.logs().snapshot().size() == 1; }));
    ASSERT_TRUE(tunnel.start("{}"));
    program(1)->out->write("second run\n");
    ASSERT_TRUE(eventually([&] { return tunnel.logs().snapshot().size() == 2; }));
    EXPECT_EQ(tunnel.logs().snapshot(), (std::vector<std::string>{"first run", "second run"}));
}

TEST_F(TunnelTest, StopKillsTheProgramAndLeavesTheConfig) {
    ASSERT_TRUE(tunnel.start("{}"));
    tunnel.stop();
    EXPECT_TRUE(program(0)->killed());
    EXPECT_FALSE(tunnel.running().running);
    EXPECT_EQ(system.configOnDisk(), "{}");
    tunnel.stop();  // idle again: nothing more happens
    // The first stop moved the run out of cmd_, so the second finds nothing to kill, and neither
    // spawns anything.
    EXPECT_EQ(system.spawner.programs().size(), 1u);
}

TEST_F(TunnelTest, StopAfterTheProgramEndedGoesIdle) {
    ASSERT_TRUE(tunnel.start("{}"));
    program(0)->exit();
    ASSERT_TRUE(eventually([&] { return !tunnel.running().running; }));
    // An ended program stays recorded until a stop or a restart, so this stop still takes the kill
    // path, on a program that is already gone.
    tunnel.stop();
    EXPECT_FALSE(tunnel.running().running);
}

// Failures before the program is touched: a running tunnel keeps running, the old config
// stays on disk.
struct EarlyFailureCase {
    // Used as the suffix of the generated test name, so it must be unique in the suite and hold
    // only characters gtest accepts there.
    const char* name;
    // A plain function pointer: the lambdas in the table can't capture and reach the fakes only
    // through the argument.
    void (*arrange)(FakeSystem&);
    std::string error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const EarlyFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class TunnelEarlyFailureTest : public TunnelTest,
                               public ::testing::WithParamInterface<EarlyFailureCase> {};

TEST_P(TunnelEarlyFailureTest, LeavesTheRunningTunnelRunning) {
    ASSERT_TRUE(tunnel.start(R"({"fake":{"line":"old"}})"));
    GetParam().arrange(system);

    const auto started = tunnel.start(R"({"fake":{"line":"new"}})");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().text, GetParam().error);
    EXPECT_FALSE(program(0)->killed());
    const auto state = tunnel.running();
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.pid, program(0)->pid);
    EXPECT_EQ(system.spawner.calls().size(), 1u);
    EXPECT_EQ(system.configOnDisk(), R"({"fake":{"line":"old"}})");
}

// The rows follow the order of steps in start. Errors from locating the program and from the state
// directory come back as they are, while a failed write gains a prefix: "disk full" becomes
// "writing config: disk full".
INSTANTIATE_TEST_SUITE_P(
    Steps, TunnelEarlyFailureTest,
    ::testing::Values(EarlyFailureCase{"ProgramMissing",
                                       [](FakeSystem& s) {
                                           s.locateFailure =
                                               Error{"sing-box not found beside the service: gone"};
                                       },
                                       "sing-box not found beside the service: gone"},
                      EarlyFailureCase{"StateDirFails",
                                       [](FakeSystem& s) {
                                           s.stateDirFailure = Error{"ProgramData is not set"};
                                       },
                                       "ProgramData is not set"},
                      EarlyFailureCase{"WritingConfigFails",
                                       [](FakeSystem& s) { s.writeFailure = Error{"disk full"}; },
                                       "writing config: disk full"}),
    [](const auto& row) { return std::string(row.param.name); });

// Failures while starting the new program: the previous one is already killed, so the
// supervisor ends up idle.
struct SpawnFailureCase {
    const char* name;
    platform::SpawnStep step;
    std::string error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const SpawnFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class TunnelSpawnFailureTest : public TunnelTest,
                               public ::testing::WithParamInterface<SpawnFailureCase> {};

TEST_P(TunnelSpawnFailureTest, LeavesNoTunnel) {
    ASSERT_TRUE(tunnel.start(R"({"fake":{"line":"old"}})"));
    system.spawner.failNext(GetParam().step, "system says no");

    const auto started = tunnel.start(R"({"fake":{"line":"new"}})");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().text, GetParam().error);
    EXPECT_TRUE(program(0)->killed());
    EXPECT_FALSE(tunnel.running().running);
    EXPECT_EQ(system.configOnDisk(), R"({"fake":{"line":"new"}})");

    ASSERT_TRUE(tunnel.start("{}")) << "a later start works again";
    EXPECT_TRUE(tunnel.running().running);
}

// launchLocked picks the prefix from the step: Starting with "system says no" gives "starting
// sing-box: system says no".
INSTANTIATE_TEST_SUITE_P(
    Steps, TunnelSpawnFailureTest,
    ::testing::Values(SpawnFailureCase{"WiringStderr", platform::SpawnStep::WiringStderr,
                                       "wiring stderr: system says no"},
                      SpawnFailureCase{"WiringStdout", platform::SpawnStep::WiringStdout,
                                       "wiring stdout: system says no"},
                      SpawnFailureCase{"Starting", platform::SpawnStep::Starting,
                                       "starting sing-box: system says no"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TunnelLifetime, DestroyingTheSupervisorKillsTheTunnelAndJoinsItsThreads) {
    FakeSystem system;
    // Held outside the block so that the fake programs can still be examined once the supervisor
    // is gone.
    std::shared_ptr<test::FakeProgram> first;
    std::shared_ptr<test::FakeProgram> second;
    {
        Tunnel tunnel(40, system.deps());
        ASSERT_TRUE(tunnel.start("{}"));
        // This restart leaves the first run among the killed ones and the second recorded, so the
        // destructor has to deal with both kinds.
        ASSERT_TRUE(tunnel.start("{}"));
        first = system.spawner.programs().at(0);
        second = system.spawner.programs().at(1);
    }
    EXPECT_TRUE(second->killed());
    // Joined, not abandoned: both waiters have returned by the time the supervisor is gone.
    EXPECT_TRUE(first->waiterReturned());
    EXPECT_TRUE(second->waiterReturned());
    // The drain threads were handed these streams, so the read ends must be closed once those
    // threads are joined.
    EXPECT_TRUE(second->out->readerClosed());
    EXPECT_TRUE(second->err->readerClosed());
}

TEST(TunnelStateDir, AFailureAtFirstUseFailsEveryStartAlike) {
    FakeSystem system;
    std::atomic<int> located{0};
    auto stateDir = std::make_shared<StateDir>(StateDirSteps{
        .locate = [&]() -> Result<std::filesystem::path> {
            ++located;
            return fail("ProgramData is not set");
        },
        .createDirectories = [](const std::filesystem::path&) -> Status { return {}; },
        .verifyParents = [](const std::filesystem::path&) -> Status { return {}; },
        .lockDown = [](const std::filesystem::path&) -> Status { return {}; },
        .takeOverEntries = [](const std::filesystem::path&) -> Status { return {}; },
        .shareWithTunnel = [](const std::filesystem::path&) -> Status { return {}; },
    });
    auto deps = system.deps();
    deps.stateDir = [stateDir] { return stateDir->get(); };
    Tunnel tunnel(40, deps);

    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto started = tunnel.start("{}");
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().text, "ProgramData is not set");
    }
    EXPECT_EQ(located, 1);
    EXPECT_TRUE(system.spawner.calls().empty());
}

TEST(TunnelProgram, IsFoundBesideTheExecutable) {
    test::ScratchDir dir;
    std::ofstream(dir.path() / "sing-box") << "program";
    // No zemora-service file is created: only the parent folder of that path is used, and only the
    // program itself must exist.
    const auto found = tunnelProgramBeside(dir.path() / "zemora-service", "sing-box");
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(*found, dir.path() / "sing-box");
}

TEST(TunnelProgram, MissingProgramNamesItAndTheSystemsReason) {
    test::ScratchDir dir;
    const auto found = tunnelProgramBeside(dir.path() / "zemora-service.exe", "sing-box.exe");
    ASSERT_FALSE(found);
    const std::string prefix = "sing-box.exe not found beside the service: ";
    // The reason's wording depends on the system, so only the prefix is compared exactly; the rest
    // just has to be there.
    EXPECT_EQ(found.error().text.substr(0, prefix.size()), prefix) << found.error().text;
    EXPECT_GT(found.error().text.size(), prefix.size()) << "the system's text follows";
}

// With an error in place of the path, the function returns before any lookup and adds no prefix.
TEST(TunnelProgram, ExecutableErrorPassesUnchanged) {
    const auto found =
        tunnelProgramBeside(std::unexpected(Error{"locating own executable: denied"}), "sing-box");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().text, "locating own executable: denied");
}

}  // namespace
}  // namespace zemora
