/*
 * Runs lockDown, takeOverEntries, verifyRootOnly and currentUserSID against real files and the
 * real environment, then compares owners, modes and error texts. The tests that change owners
 * share one fixture: it supplies a scratch directory and skips them unless the effective uid is 0.
 * Each of them builds its tree as root, hands parts of it to another uid, makes the call and then
 * inspects what is left. The SUDO_UID rows use a second fixture, which saves the variable and puts
 * it back because the environment belongs to the whole process.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// Reads with lstat, so a symbolic link would report its own owner and not its target's. When lstat
// fails, the zeroed struct gives uid 0 and gid 0, which look like root's; the EXPECT is what fails
// the test then.
Owner ownerOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a
    // directory's 040700 becomes 0700.
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

class LockDownTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so no body here needs its own check
    // for root.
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
    // mkdir's mode is cut by the umask (0777 becomes 0755 under 022). chmod is not, so the
    // directory is certain to start wide open.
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
    // No chmod follows, so the 0755 expected at the end needs a umask, such as 022, that clears
    // none of these bits.
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    std::filesystem::create_directory_symlink(target, dir);

    const auto locked = lockDown(dir);
    ASSERT_FALSE(locked);
    // The message names the link that was passed in, not the directory it leads to.
    EXPECT_EQ(locked.error().text,
              "securing " + dir.string() + ": the state directory is a symbolic link");
    // Uid 65534 and mode 0755 both differ from the 0 and 0700 that lockDown sets on a directory,
    // so following the link would show here.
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
    // A hard link shares its inode with outside-file. Taking it over would change the owner and
    // mode of the file outside, so the name has to go instead.
    std::filesystem::create_hard_link(outsideFile, dir / "hard");
    ASSERT_EQ(::mkfifo((dir / "sub" / "fifo").c_str(), 0666), 0);
    // Device 1,3 is the null device on Linux. Making a device node takes a privilege that root can
    // lack in a container, and the test fails there.
    ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    {
        // A socket file, bound and left behind.
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(sock, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (dir / "sock").string();
        // The size must be strictly smaller to leave room for the closing zero. copy() writes
        // none; it comes from the zero-initialised address.
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        // bind creates the socket file, and closing the descriptor does not remove it.
        ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(sock);
    }
    // Owners change once everything exists. The symbolic links, the fifo, the device and the
    // socket stay root's, so their removal below cannot depend on a foreign owner. The hard link
    // changes along with outside-file.
    for (const auto& path :
         {dir, dir / "sub", dir / "service.log", dir / "sub" / "file", outsideFile, outsideDir}) {
        ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
    }
    ASSERT_EQ(::chmod((dir / "service.log").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir / "sub" / "file").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(outsideFile.c_str(), 0644), 0);

    // The directory itself comes first: once it is root's with mode 0700, uid 65534 can no longer
    // reach the entries while they are being handled.
    ASSERT_TRUE(lockDown(dir));
    const auto taken = takeOverEntries(dir);
    ASSERT_TRUE(taken) << taken.error().text;

    for (const auto& gone : {dir / "config.json", dir / "sub" / "link", dir / "hard",
                             dir / "sub" / "fifo", dir / "null", dir / "sock"}) {
        // symlink_status looks at the entry itself, so a link left behind counts as existing
        // whatever has become of its target.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(gone))) << gone;
    }
    const auto expectOwned = [](const std::filesystem::path& path, mode_t mode) {
        const auto owner = ownerOf(path);
        EXPECT_EQ(owner.uid, 0u) << path;
        EXPECT_EQ(owner.gid, 0u) << path;
        EXPECT_EQ(owner.mode, mode) << path;
    };
    // A directory keeps its owner's execute bit, without which it could not be entered: 0777
    // becomes 0700, while the files go from 0666 to 0600.
    expectOwned(dir / "sub", 0700);
    expectOwned(dir / "service.log", 0600);
    expectOwned(dir / "sub" / "file", 0600);
    std::ifstream log(dir / "service.log");
    // Taking a file over must keep its content. The empty braces stand for the end-of-stream
    // iterator.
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

// verifyRootOnly over a small tree of the test's own: bin/sing-box and a few links, each row
// changing one owner or mode.
struct RootOnlyCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits or underscores.
    const char* name;
    // Changes the tree under root (root/bin/sing-box exist, root-owned 0755, when it runs).
    void (*arrange)(const std::filesystem::path& root);
    // The path checked, under root.
    std::string checked;
    // The error after root's path; nullopt when the path passes.
    std::optional<std::string> error;
};

// The expected messages spell this number out as 4242, so both must change together. No such
// account has to exist, since chown takes plain numbers.
constexpr uid_t kUser = 4242;

// The group defaults to root's, so a row that names only a uid changes nothing but the owner. A
// failed ASSERT leaves this helper, not the test that called it.
void own(const std::filesystem::path& path, uid_t uid, gid_t gid = 0) {
    ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
}
void mode(const std::filesystem::path& path, mode_t bits) {
    ASSERT_EQ(::chmod(path.c_str(), bits), 0) << path;
}

// Takes the root check and the scratch directory from LockDownTest. WithParamInterface adds the
// parameter without bringing in a second testing::Test base.
class RootOnlyTest : public LockDownTest, public ::testing::WithParamInterface<RootOnlyCase> {};

TEST_P(RootOnlyTest, PassesOnlyWhatNoOneButRootCanChange) {
    const auto root = scratch.path();
    ASSERT_EQ(::mkdir((root / "bin").c_str(), 0755), 0);
    { std::ofstream(root / "bin" / "sing-box") << "program"; }
    mode(root / "bin" / "sing-box", 0755);
    GetParam().arrange(root);

    // The checked path can pass while something it depends on does not, so the error may name
    // another path: FolderOfAUser checks bin/sing-box and expects a message about bin.
    const auto verified = verifyRootOnly(root / GetParam().checked);
    if (!GetParam().error) {
        // error() is evaluated only if the expectation fails, so it is not called on a result that
        // holds a value.
        EXPECT_TRUE(verified) << verified.error().text;
        return;
    }
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().text, root.string() + "/" + *GetParam().error);
}

// Several rows differ in one detail that turns the verdict. Mode 0775 passes with group 0 and
// fails with group 4242. Mode 0777 on bin fails and 01777 passes, because in a sticky directory a
// user cannot rename or delete entries that belong to root.
INSTANTIATE_TEST_SUITE_P(
    Trees, RootOnlyTest,
    ::testing::Values(
        RootOnlyCase{"RootsAlone", [](const std::filesystem::path&) {}, "bin/sing-box",
                     std::nullopt},
        RootOnlyCase{"ProgramOfAUser",
                     [](const std::filesystem::path& r) { own(r / "bin" / "sing-box", kUser); },
                     "bin/sing-box", "bin/sing-box belongs to uid 4242, not root"},
        RootOnlyCase{"ProgramOthersMayWrite",
                     [](const std::filesystem::path& r) { mode(r / "bin" / "sing-box", 0757); },
                     "bin/sing-box", "bin/sing-box can be changed by others than root"},
        RootOnlyCase{"ProgramItsGroupMayWrite",
                     [](const std::filesystem::path& r) {
                         own(r / "bin" / "sing-box", 0, kUser);
                         mode(r / "bin" / "sing-box", 0775);
                     },
                     "bin/sing-box", "bin/sing-box can be changed by others than root"},
        RootOnlyCase{"RootsGroupMayWrite",
                     [](const std::filesystem::path& r) { mode(r / "bin" / "sing-box", 0775); },
                     "bin/sing-box", std::nullopt},
        RootOnlyCase{"FolderOfAUser", [](const std::filesystem::path& r) { own(r / "bin", kUser); },
                     "bin/sing-box", "bin belongs to uid 4242, not root"},
        RootOnlyCase{"FolderOthersMayWrite",
                     [](const std::filesystem::path& r) { mode(r / "bin", 0777); }, "bin/sing-box",
                     "bin can be changed by others than root"},
        RootOnlyCase{"StickyFolderOthersMayWrite",
                     [](const std::filesystem::path& r) { mode(r / "bin", 01777); }, "bin/sing-box",
                     std::nullopt},
        RootOnlyCase{"LinkInAFolderOfAUser",
                     [](const std::filesystem::path& r) {
                         // The program behind the link is root's, but whoever owns this folder
                         // could replace the link, so the folder is what must be reported.
                         ASSERT_EQ(::mkdir((r / "user").c_str(), 0755), 0);
                         std::filesystem::create_symlink(r / "bin" / "sing-box",
                                                         r / "user" / "sing-box");
                         own(r / "user", kUser);
                     },
                     "user/sing-box", "user belongs to uid 4242, not root"},
        RootOnlyCase{"LinkToAProgramOfAUser",
                     [](const std::filesystem::path& r) {
                         { std::ofstream(r / "theirs") << "program"; }
                         own(r / "theirs", kUser);
                         // Both bin and the link are root's. Only following the link to its target
                         // finds the foreign owner.
                         std::filesystem::create_symlink(r / "theirs", r / "bin" / "link");
                     },
                     "bin/link", "theirs belongs to uid 4242, not root"}),
    [](const auto& row) { return std::string(row.param.name); });

struct SudoCase {
    const char* name;
    // nullopt leaves the variable unset, which is a different case from setting it to an empty
    // string.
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
            // Copied into a string because a later setenv or unsetenv may invalidate the pointer
            // that getenv returned.
            saved_ = old;
        }
    }
    // Runs after a failed or skipped body too. A variable that was absent before is removed, not
    // left empty.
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
    // A row without an expected value falls back to the real uid, not the effective one checked
    // above.
    EXPECT_EQ(*sid, param.expected.value_or(std::to_string(::getuid())));
}

// The refused values are ones a loose parser would accept: 1000x would read as 1000, and
// 4294967296 is 2 to the power 32, which cut to 32 bits becomes 0, root's uid.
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
