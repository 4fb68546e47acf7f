#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/security.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using zemora::test::ScratchDir;

struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

Owner ownerOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

class LockDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "changing owners needs root";
        }
    }
    ScratchDir scratch;
};

TEST_F(LockDownTest, TakesOwnershipAndNarrowsTheMode) {
    const auto dir = scratch.path() / "zemora";
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);

    ASSERT_TRUE(lockDown(dir));
    const auto after = ownerOf(dir);
    EXPECT_EQ(after.uid, 0u);
    EXPECT_EQ(after.gid, 0u);
    EXPECT_EQ(after.mode, 0700u);
}

TEST_F(LockDownTest, RefusesASymbolicLinkAndLeavesItsTargetAlone) {
    const auto target = scratch.path() / "elsewhere";
    const auto dir = scratch.path() / "zemora";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    std::filesystem::create_directory_symlink(target, dir);

    const auto locked = lockDown(dir);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().text,
              "securing " + dir.string() + ": the state directory is a symbolic link");
    const auto untouched = ownerOf(target);
    EXPECT_EQ(untouched.uid, 65534u);
    EXPECT_EQ(untouched.mode, 0755u);
}

// What an ordinary user (uid 65534 here) could have placed in the state directory before the
// service first locked it down.
TEST_F(LockDownTest, TakeOverRemovesLinksAndTakesTheRestAtAnyDepth) {
    const auto dir = scratch.path() / "zemora";
    const auto outsideFile = scratch.path() / "outside-file";
    const auto outsideDir = scratch.path() / "outside-dir";
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(outsideDir.c_str(), 0755), 0);
    { std::ofstream(outsideFile) << "outside"; }
    { std::ofstream(dir / "service.log") << "planted log"; }
    { std::ofstream(dir / "sub" / "file") << "planted file"; }
    std::filesystem::create_symlink(outsideFile, dir / "config.json");
    std::filesystem::create_directory_symlink(outsideDir, dir / "sub" / "link");
    std::filesystem::create_hard_link(outsideFile, dir / "hard");
    for (const auto& path :
         {dir, dir / "sub", dir / "service.log", dir / "sub" / "file", outsideFile, outsideDir}) {
        ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
    }
    ASSERT_EQ(::chmod((dir / "service.log").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir / "sub" / "file").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(outsideFile.c_str(), 0644), 0);

    ASSERT_TRUE(lockDown(dir));
    const auto taken = takeOverEntries(dir);
    ASSERT_TRUE(taken) << taken.error().text;

    for (const auto& gone : {dir / "config.json", dir / "sub" / "link", dir / "hard"}) {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(gone))) << gone;
    }
    const auto expectOwned = [](const std::filesystem::path& path, mode_t mode) {
        const auto owner = ownerOf(path);
        EXPECT_EQ(owner.uid, 0u) << path;
        EXPECT_EQ(owner.gid, 0u) << path;
        EXPECT_EQ(owner.mode, mode) << path;
    };
    expectOwned(dir / "sub", 0700);
    expectOwned(dir / "service.log", 0600);
    expectOwned(dir / "sub" / "file", 0600);
    std::ifstream log(dir / "service.log");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "planted log");
    // What the links led to is left as it was.
    EXPECT_EQ(ownerOf(outsideFile).uid, 65534u);
    EXPECT_EQ(ownerOf(outsideFile).mode, 0644u);
    EXPECT_EQ(ownerOf(outsideDir).uid, 65534u);
    EXPECT_EQ(ownerOf(outsideDir).mode, 0755u);
}

TEST_F(LockDownTest, ReportsAMissingDirectoryWithTheSystemText) {
    const auto dir = scratch.path() / "missing";
    const auto locked = lockDown(dir);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().text, "securing " + dir.string() + ": No such file or directory");
}

struct SudoCase {
    const char* name;
    std::optional<std::string> sudoUid;
    std::optional<std::string> expected;  // none: the process's own uid
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const SudoCase& row, std::ostream* out) {
    *out << row.name;
}

class CurrentUserTest : public ::testing::TestWithParam<SudoCase> {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SUDO_UID")) {
            saved_ = old;
        }
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("SUDO_UID", saved_->c_str(), 1);
        } else {
            ::unsetenv("SUDO_UID");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_P(CurrentUserTest, IsTheInvokingUsersUidInDecimal) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "SUDO_UID is only trusted with an effective uid of 0";
    }
    const auto& param = GetParam();
    if (param.sudoUid) {
        ::setenv("SUDO_UID", param.sudoUid->c_str(), 1);
    } else {
        ::unsetenv("SUDO_UID");
    }
    const auto sid = currentUserSID();
    ASSERT_TRUE(sid);
    EXPECT_EQ(*sid, param.expected.value_or(std::to_string(::getuid())));
}

INSTANTIATE_TEST_SUITE_P(SudoUids, CurrentUserTest,
                         ::testing::Values(SudoCase{"NoSudo", std::nullopt, std::nullopt},
                                           SudoCase{"Invoker", "1000", "1000"},
                                           SudoCase{"Root", "0", "0"},
                                           SudoCase{"Empty", "", std::nullopt},
                                           SudoCase{"NotANumber", "1000x", std::nullopt},
                                           SudoCase{"Negative", "-5", std::nullopt},
                                           SudoCase{"TooLarge", "4294967296", std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::platform
