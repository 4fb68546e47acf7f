#include "statedir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "path_text.h"

namespace zemora {
namespace {

// Nothing is created on disk under this relative path, because the steps that receive it are
// fakes.
const std::filesystem::path kDir = std::filesystem::path("root") / "zemora";

// Counts each step and fails the ones it is told to.
struct Steps {
    std::atomic<int> located{0};
    std::atomic<int> created{0};
    std::atomic<int> verified{0};
    std::atomic<int> locked{0};
    std::atomic<int> tookOver{0};
    std::atomic<int> shared{0};
    // Whether the entries were taken over before the tunnel's were given to it.
    std::atomic<bool> tookOverBeforeSharing{false};
    // Whether the directory was locked down when its entries were taken over.
    std::atomic<bool> lockedBeforeTakeOver{false};
    std::optional<Error> locateFailure;
    std::optional<Error> createFailure;
    std::optional<Error> parentsFailure;
    std::optional<Error> lockFailure;
    std::optional<Error> takeOverFailure;
    std::optional<Error> shareFailure;

    StateDirSteps steps() {
        return {
            .locate = [this]() -> Result<std::filesystem::path> {
                ++located;
                if (locateFailure) {
                    return std::unexpected(*locateFailure);
                }
                return kDir;
            },
            .createDirectories = [this](const std::filesystem::path&) -> Status {
                ++created;
                if (createFailure) {
                    return std::unexpected(*createFailure);
                }
                return {};
            },
            .verifyParents = [this](const std::filesystem::path& parent) -> Status {
                ++verified;
                if (parent != kDir.parent_path()) {
                    return fail("verified " + pathText(parent) + " instead of the parent");
                }
                if (parentsFailure) {
                    return std::unexpected(*parentsFailure);
                }
                return {};
            },
            .lockDown = [this](const std::filesystem::path&) -> Status {
                ++locked;
                if (verified == 0) {
                    return fail("locked down before its parents were verified");
                }
                if (lockFailure) {
                    return std::unexpected(*lockFailure);
                }
                return {};
            },
            .takeOverEntries = [this](const std::filesystem::path&) -> Status {
                ++tookOver;
                lockedBeforeTakeOver = locked > 0;
                if (takeOverFailure) {
                    return std::unexpected(*takeOverFailure);
                }
                return {};
            },
            .shareWithTunnel = [this](const std::filesystem::path&) -> Status {
                ++shared;
                tookOverBeforeSharing = tookOver > 0;
                if (shareFailure) {
                    return std::unexpected(*shareFailure);
                }
                return {};
            },
        };
    }
};

TEST(StateDir, CreatesAndLocksDownOnceThenRemembersThePath) {
    Steps steps;
    StateDir stateDir(steps.steps());
    for (int call = 0; call < 3; ++call) {
        const auto dir = stateDir.get();
        ASSERT_TRUE(dir) << dir.error().text;
        EXPECT_EQ(*dir, kDir);
    }
    EXPECT_EQ(steps.located, 1);
    EXPECT_EQ(steps.created, 1);
    EXPECT_EQ(steps.verified, 1);
    EXPECT_EQ(steps.locked, 1);
    EXPECT_EQ(steps.tookOver, 1);
    EXPECT_EQ(steps.shared, 1);
    EXPECT_TRUE(steps.lockedBeforeTakeOver) << "entries taken over while others could still add";
    EXPECT_TRUE(steps.tookOverBeforeSharing) << "the tunnel's folder would be taken back";
}

// One failing step and the error get() must give. The arrange lambdas capture nothing, which is
// what lets them convert to a plain function pointer.
struct FailureCase {
    const char* name;
    void (*arrange)(Steps&);
    std::string error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class StateDirFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StateDirFailureTest, FailsAlikeForTheLifeOfTheObject) {
    Steps steps;
    GetParam().arrange(steps);
    StateDir stateDir(steps.steps());
    for (int call = 0; call < 3; ++call) {
        const auto dir = stateDir.get();
        ASSERT_FALSE(dir);
        EXPECT_EQ(dir.error().text, GetParam().error);
    }
    // Still one attempt after three failed calls: the error is remembered and not retried.
    EXPECT_EQ(steps.located, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StateDirFailureTest,
    ::testing::Values(
        FailureCase{"NotSet", [](Steps& s) { s.locateFailure = Error{"ProgramData is not set"}; },
                    "ProgramData is not set"},
        FailureCase{"CannotCreate", [](Steps& s) { s.createFailure = Error{"Access is denied."}; },
                    "creating " + pathText(kDir) + ": Access is denied."},
        FailureCase{
            "ParentsOthersCanChange",
            [](Steps& s) { s.parentsFailure = Error{"/srv can be changed by others than root"}; },
            "refusing the state directory " + pathText(kDir) +
                ": /srv can be changed by others than root"},
        FailureCase{
            "CannotLockDown",
            [](Steps& s) { s.lockFailure = Error{"securing " + pathText(kDir) + ": denied"}; },
            "securing " + pathText(kDir) + ": denied"},
        FailureCase{"CannotTakeOver",
                    [](Steps& s) {
                        s.takeOverFailure = Error{"taking over " + pathText(kDir) + "/x: denied"};
                    },
                    "taking over " + pathText(kDir) + "/x: denied"},
        FailureCase{
            "CannotShare",
            [](Steps& s) { s.shareFailure = Error{"no user to run the tunnel program as"}; },
            "no user to run the tunnel program as"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StateDir, ConcurrentFirstCallersShareOneResult) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::atomic<int> located{0};
    StateDir stateDir(StateDirSteps{
        .locate = [&]() -> Result<std::filesystem::path> {
            ++located;
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return release; });
            return kDir;
        },
        .createDirectories = [](const std::filesystem::path&) -> Status { return {}; },
        .verifyParents = [](const std::filesystem::path&) -> Status { return {}; },
        .lockDown = [](const std::filesystem::path&) -> Status { return {}; },
        .takeOverEntries = [](const std::filesystem::path&) -> Status { return {}; },
        .shareWithTunnel = [](const std::filesystem::path&) -> Status { return {}; },
    });

    std::vector<Result<std::filesystem::path>> results(8, fail("not called"));
    {
        std::vector<std::jthread> callers;
        for (auto& result : results) {
            callers.emplace_back([&stateDir, &result] { result = stateDir.get(); });
        }
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
    }
    EXPECT_EQ(located, 1);
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, kDir);
    }
}

TEST(StateDir, AThrowingStepCountsAsTheOneFailure) {
    std::atomic<int> located{0};
    StateDir stateDir(StateDirSteps{
        .locate = [&]() -> Result<std::filesystem::path> {
            ++located;
            throw std::runtime_error("out of memory");
        },
        .createDirectories = [](const std::filesystem::path&) -> Status { return {}; },
        .verifyParents = [](const std::filesystem::path&) -> Status { return {}; },
        .lockDown = [](const std::filesystem::path&) -> Status { return {}; },
        .takeOverEntries = [](const std::filesystem::path&) -> Status { return {}; },
        .shareWithTunnel = [](const std::filesystem::path&) -> Status { return {}; },
    });
    EXPECT_EQ(stateDir.get().error().text, "out of memory");
    EXPECT_EQ(stateDir.get().error().text, "out of memory");
    EXPECT_EQ(located, 1);
}

}  // namespace
}  // namespace zemora
