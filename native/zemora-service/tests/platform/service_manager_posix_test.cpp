// The systemd service manager against a stand-in systemctl that records its calls (there is
// no systemd on the test machines), with the unit directory in a scratch folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "environment_scope_posix.h"
#include "platform/service_manager.h"
#include "platform/systemd_unit_posix.h"
#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using test::EnvironmentScope;
using zemora::test::ScratchDir;

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the text is on disk before the next line runs.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Shared by the tests below. The service name ZemoraVPN becomes the file name zemora-vpn.service,
// which unitFile() and the expected systemctl calls spell out by hand.
const ServiceSettings kSettings{
    .name = "ZemoraVPN",
    .displayName = "Zemora VPN tunnel",
    .description = "Runs the Zemora VPN tunnel so the app does not need to be elevated.",
    .commandLine = "/opt/zemora/zemora-service run 1000",
    .startType = StartType::Automatic,
};

class SystemdManagerTest : public ::testing::Test {
protected:
    SystemdManagerTest() {
        std::filesystem::create_directories(standIn());
        std::filesystem::create_directories(unitDir());
        // The copy keeps the file's permissions, so a script that can be executed stays so. A copy
        // for each test also keeps the call log and state files beside it from leaking into the
        // next test.
        std::filesystem::copy_file(ZEMORA_SYSTEMCTL_STAND_IN, standIn() / "systemctl");
    }

    // Holds the script and also its call log and state files, so the helpers below read and write
    // here.
    std::filesystem::path standIn() const { return scratch_.path() / "bin"; }
    std::filesystem::path unitDir() const { return scratch_.path() / "units"; }
    std::filesystem::path unitFile() const { return unitDir() / "zemora-vpn.service"; }

    // What systemctl was asked, one call a line.
    std::vector<std::string> calls() const {
        // A test that made no calls gets an empty list, which is how the open of an unregistered
        // service is checked.
        std::istringstream text(zemora::test::readFileBytes(standIn() / "calls"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Removing a log that isn't there is no error, so this can be called at any time.
    void forgetCalls() const { std::filesystem::remove(standIn() / "calls"); }
    // Sets one of the stand-in's state files (see tests/support/systemctl-stand-in).
    void standInState(const std::string& name, const std::string& text) const {
        writeFile(standIn() / name, text);
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and can't be used in a
    // function that returns one. On failure the caller gets null along with the recorded failure.
    std::unique_ptr<ServiceManager> connect() {
        auto manager = connectServiceManager();
        EXPECT_TRUE(manager) << manager.error().text;
        return manager ? std::move(*manager) : nullptr;
    }
    // Registers the service and then clears the log, so calls() in a test shows only what came
    // after creation. The manager is destroyed on return, so the service has to work without it.
    std::unique_ptr<Service> created() {
        auto manager = connect();
        auto service = manager->create(kSettings);
        EXPECT_TRUE(service) << service.error().text;
        forgetCalls();
        return service ? std::move(*service) : nullptr;
    }

private:
    // Must stay the first member: the two scopes below build their values from its path, and
    // members are initialized in the order they are declared.
    ScratchDir scratch_;
    // The stand-in comes first; the system's folders stay for the tools the script uses.
    EnvironmentScope path_{"PATH", standIn().string() + ":/usr/bin:/bin"};
    // Sends unit files to the scratch folder in place of the system's unit directory.
    EnvironmentScope units_{"ZEMORA_SYSTEMD_UNIT_DIR", unitDir().string()};
};

TEST_F(SystemdManagerTest, ConnectNeedsTheUnitDirectory) {
    // Works only while the directory is empty, which it is because nothing has been created yet.
    std::filesystem::remove(unitDir());
    const auto manager = connectServiceManager();
    ASSERT_FALSE(manager);
    EXPECT_EQ(manager.error().text, unitDir().string() + ": No such file or directory");
}

TEST_F(SystemdManagerTest, ConnectNeedsSystemctlOnPath) {
    // Overrides the fixture's PATH for this test. Neither entry leads to a systemctl: the first
    // names a folder that doesn't exist and the second is a relative path.
    const EnvironmentScope path("PATH", standIn().string() + "/missing:relative/bin");
    const auto manager = connectServiceManager();
    ASSERT_FALSE(manager);
    EXPECT_EQ(manager.error().text, "systemctl not found on PATH");
}

TEST_F(SystemdManagerTest, OpenOfAnUnregisteredServiceFindsNone) {
    auto opened = connect()->open("ZemoraVPN");
    ASSERT_TRUE(opened) << opened.error().text;
    // An unknown service is a successful result holding a null pointer, not an error, so callers
    // have two things to check. The empty log shows that the answer came without asking systemctl.
    EXPECT_EQ(*opened, nullptr);
    EXPECT_TRUE(calls().empty());
}

TEST_F(SystemdManagerTest, CreateWritesTheUnitThenReloadsAndEnablesIt) {
    auto service = connect()->create(kSettings);
    ASSERT_TRUE(service) << service.error().text;
    EXPECT_EQ(zemora::test::readFileBytes(unitFile()), unitFileText(kSettings));
    struct stat st {};
    ASSERT_EQ(::stat(unitFile().c_str(), &st), 0);
    // The mask drops the file type bits but keeps the setuid, setgid and sticky bits, so the mode
    // must be exactly 0644: writable by the owner, readable by all.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The reload comes first so that systemd knows the new unit by the time it is enabled.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"daemon-reload", "enable --quiet zemora-vpn.service"}));
    // Opened through a second manager, so the service is found by its unit file and not by
    // anything the first one remembered.
    auto opened = connect()->open("ZemoraVPN");
    ASSERT_TRUE(opened && *opened);
}

TEST_F(SystemdManagerTest, CreateLeavesAUnitThatIsThereAlone) {
    writeFile(unitFile(), "[Service]\nExecStart=/somebody/elses\n");
    const auto service = connect()->create(kSettings);
    ASSERT_FALSE(service);
    // Creation must not overwrite an existing unit, even one whose contents it doesn't recognize.
    // The byte comparison below shows that the refusal came before any write.
    EXPECT_EQ(service.error().text, "File exists");
    EXPECT_EQ(zemora::test::readFileBytes(unitFile()), "[Service]\nExecStart=/somebody/elses\n");
}

TEST_F(SystemdManagerTest, CreateThatCannotEnableTakesTheUnitAwayAgain) {
    standInState("fail-enable", "Failed to enable unit: Access denied\n");
    const auto service = connect()->create(kSettings);
    ASSERT_FALSE(service);
    EXPECT_EQ(service.error().text, "Failed to enable unit: Access denied");
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
    // The second reload belongs to the rollback: once the file is deleted, systemd has to be told
    // to drop the unit it loaded a moment before.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "daemon-reload", "enable --quiet zemora-vpn.service", "daemon-reload"}));
}

// One row of the state mapping: the word systemd reports for ActiveState and the ServiceState it
// must become.
struct StateCase {
    const char* name;
    std::string activeState;
    ServiceState state;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const StateCase& row, std::ostream* out) {
    *out << row.name;
}

// Adds the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class SystemdStateTest : public SystemdManagerTest,
                         public ::testing::WithParamInterface<StateCase> {};

TEST_P(SystemdStateTest, MapsTheUnitsActiveState) {
    auto service = created();
    standInState("active-state", GetParam().activeState + "\n");
    standInState("exit-status", "1\n");
    const auto status = service->queryStatus();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(status->state, GetParam().state);
    // The exit status is passed through in every row, including the running ones, and isn't used
    // to choose the state.
    EXPECT_EQ(status->exitCode, 1u);
    // Both properties come from a single show call, so state and exit code describe the same
    // moment.
    EXPECT_EQ(calls(),
              std::vector<std::string>{
                  "show --property=ActiveState --property=ExecMainStatus zemora-vpn.service"});
}

// Reloading counts as Running because the service stays up meanwhile. Failed counts as Stopped,
// which leaves the exit code to tell a failure from a normal end.
INSTANTIATE_TEST_SUITE_P(
    Rows, SystemdStateTest,
    ::testing::Values(StateCase{"Active", "active", ServiceState::Running},
                      StateCase{"Reloading", "reloading", ServiceState::Running},
                      StateCase{"Inactive", "inactive", ServiceState::Stopped},
                      StateCase{"Failed", "failed", ServiceState::Stopped},
                      StateCase{"Activating", "activating", ServiceState::StartPending},
                      StateCase{"Deactivating", "deactivating", ServiceState::StopPending}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SystemdManagerTest, AnUnknownStateIsAnError) {
    auto service = created();
    // A word outside the mapping is reported and quoted in the error, without its line break,
    // instead of being taken for the nearest known state.
    standInState("active-state", "maintenance\n");
    const auto status = service->queryStatus();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "unexpected unit state \"maintenance\"");
}

TEST_F(SystemdManagerTest, StartAndStopAskSystemctlAndStopDoesNotWait) {
    auto service = created();
    ASSERT_TRUE(service->start());
    ASSERT_TRUE(service->sendStop());
    // With --no-block, systemctl returns once the stop is queued. A successful sendStop()
    // therefore doesn't mean the service has stopped; queryStatus() can still give StopPending.
    EXPECT_EQ(calls(), (std::vector<std::string>{"start zemora-vpn.service",
                                                 "stop --no-block zemora-vpn.service"}));
}

// What systemctl writes to stderr when it fails, and the error text that must come of it.
struct FailureTextCase {
    const char* name;
    std::string stderrText;
    std::string error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const FailureTextCase& row, std::ostream* out) {
    *out << row.name;
}

class SystemctlFailureTest : public SystemdManagerTest,
                             public ::testing::WithParamInterface<FailureTextCase> {};

TEST_P(SystemctlFailureTest, CarriesWhatSystemctlSaidOnOneLine) {
    auto service = created();
    standInState("fail-start", GetParam().stderrText);
    const auto started = service->start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().text, GetParam().error);
}

// Line breaks inside the text become one blank and the last one is dropped: "failed.\r\nSee" gives
// "failed. See", with \r\n counted as one break. With nothing on stderr, the exit status is
// reported instead.
INSTANTIATE_TEST_SUITE_P(
    Rows, SystemctlFailureTest,
    ::testing::Values(
        FailureTextCase{"OneLine", "Failed to start zemora-vpn.service: Access denied\n",
                        "Failed to start zemora-vpn.service: Access denied"},
        FailureTextCase{
            "SeveralLines",
            "Job for zemora-vpn.service failed.\r\nSee \"journalctl -xe\" for details.\n",
            "Job for zemora-vpn.service failed. See \"journalctl -xe\" for details."},
        FailureTextCase{"Silent", "", "systemctl exited with status 1"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SystemdManagerTest, ChangeConfigRepointsTheCommandAndKeepsEverythingElse) {
    auto service = created();
    // An administrator's own additions survive a re-point.
    writeFile(unitFile(), zemora::test::readFileBytes(unitFile()) + "Nice=5\n");
    // The command line is quoted because its path holds a blank. The quotes have to survive into
    // ExecStart, or systemd would read /new as the program.
    ASSERT_TRUE(
        service->changeConfig(R"("/new place/zemora-service" run 0)", StartType::Automatic));

    const auto text = zemora::test::readFileBytes(unitFile());
    EXPECT_EQ(unitValue(text, "Service", "ExecStart"), R"("/new place/zemora-service" run 0)");
    EXPECT_NE(text.find("Nice=5\n"), std::string::npos) << text;
    // This line marks a start by the unit for startedByServiceManager(), so losing it in a
    // re-point would make the service take itself for a console run.
    EXPECT_NE(text.find("Environment=ZEMORA_SERVICE_MANAGER=systemd\n"), std::string::npos);
    EXPECT_EQ(unitValue(text, "Unit", "Description"), kSettings.description);
    // No .new file may stay beside the unit after a successful change.
    EXPECT_FALSE(std::filesystem::exists(unitFile().string() + ".new"));
    // The unit is reloaded so that systemd sees the new command, and enabled again even though the
    // start type was Automatic already.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"daemon-reload", "enable --quiet zemora-vpn.service"}));
}

TEST_F(SystemdManagerTest, QueryConfigReadsTheUnitBack) {
    auto service = created();
    auto config = service->queryConfig();
    ASSERT_TRUE(config) << config.error().text;
    EXPECT_EQ(config->commandLine, "/opt/zemora/zemora-service run 1000");
    EXPECT_EQ(config->description, kSettings.description);
    EXPECT_EQ(config->startType, StartType::Automatic);

    std::filesystem::remove(standIn() / "enabled");
    config = service->queryConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->startType, StartType::Manual);
}

TEST_F(SystemdManagerTest, QueryConfigFailsWhenTheUnitIsGone) {
    auto service = created();
    // Deleted behind the service object's back: the configuration is read from disk at each query,
    // so an object opened earlier gives an error and not stale settings.
    std::filesystem::remove(unitFile());
    const auto config = service->queryConfig();
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().text, "No such file or directory");
}

TEST_F(SystemdManagerTest, RemoveDisablesDeletesAndReloads) {
    auto service = created();
    ASSERT_TRUE(service->remove());
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
    // Disabling comes before the reload, while systemd still has the unit loaded. The reload then
    // makes it forget the deleted file.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"disable --quiet zemora-vpn.service", "daemon-reload"}));
}

}  // namespace
}  // namespace zemora::platform
