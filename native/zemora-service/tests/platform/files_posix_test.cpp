/*
 * Checks against the real file system that private files and directories get the right content and
 * permission bits, and that the state directory and executable paths come out as expected. The
 * file tests prepare something at the target name, call the function under test, then read back
 * bytes and modes. The umask and ZEMORA_STATE_ROOT belong to the whole process, so tests that
 * change them put the old value back and must not overlap with others in the same process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/files.h"
#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using zemora::test::ScratchDir;

// lstat looks at a symbolic link itself, not at its target. The mask drops the file type and keeps
// the permission, set-id and sticky bits: a regular file's 0100600 becomes 0600.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sets the process umask for one test and puts the old one back.
class UmaskScope {
public:
    // umask returns the mask it replaces, so one call both saves the old value and sets the new
    // one.
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

class PrivateFileTest : public ::testing::Test {
protected:
    // Must stay declared before file, whose initializer uses it. Each test gets a new fixture
    // object and so a new folder.
    ScratchDir dir;
    std::filesystem::path file = dir.path() / "config.json";
};

TEST_F(PrivateFileTest, WritesTheBytesExactlyWithOwnerOnlyMode) {
    // A mask of 0 removes no bits, so 0600 has to come from writePrivateFile. Under 077 a file
    // created with 0666 would also end up as 0600 and hide the difference.
    const UmaskScope permissive(0);
    const std::string bytes = "{ \"b\": 1,\n\t\"a\" : [ ] }\r\n\xff";
    ASSERT_TRUE(writePrivateFile(file, bytes));
    EXPECT_EQ(zemora::test::readFileBytes(file), bytes);
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(PrivateFileTest, ReplacesALongerEarlierFileAndNarrowsItsMode) {
    { std::ofstream(file) << "an earlier and much longer configuration"; }
    // Set explicitly so that the starting mode does not depend on the umask. The earlier text is
    // longer than "{}", so leftovers of it would show in the comparison.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(writePrivateFile(file, "{}"));
    EXPECT_EQ(zemora::test::readFileBytes(file), "{}");
    EXPECT_EQ(modeOf(file), 0600u);
}

// What stands at the file's name is replaced by a new file, never written through or into.
TEST_F(PrivateFileTest, ReplacesASymbolicLinkWithoutWritingThroughIt) {
    const auto victim = dir.path() / "victim";
    { std::ofstream(victim) << "untouched"; }
    std::filesystem::create_symlink(victim, file);
    ASSERT_TRUE(writePrivateFile(file, "{}"));
    EXPECT_EQ(zemora::test::readFileBytes(victim), "untouched");
    // symlink_status does not follow links, so a regular file here means that the link itself was
    // replaced.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(zemora::test::readFileBytes(file), "{}");
}

// Opening a FIFO for writing normally blocks until a reader appears, and there is none here, so
// writing through the name would hang the test.
TEST_F(PrivateFileTest, ReplacesAFifoWithoutBlockingOnIt) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
    ASSERT_TRUE(writePrivateFile(file, "{}"));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(zemora::test::readFileBytes(file), "{}");
}

TEST_F(PrivateFileTest, ADescriptorHeldOpenOnTheOldFileCannotChangeTheNewOne) {
    { std::ofstream(file) << "old"; }
    const int held = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(writePrivateFile(file, "{\"new\":1}"));
    // The descriptor stays tied to the old file. Had the new content been written in place, these
    // 10 bytes would land on top of it.
    ASSERT_EQ(::write(held, "{\"evil\":1}", 10), 10);
    ::close(held);
    EXPECT_EQ(zemora::test::readFileBytes(file), "{\"new\":1}");
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), file)
        << "nothing but the file is left in the folder";
}

TEST_F(PrivateFileTest, FailsWithTheSystemTextWhenTheDirectoryIsMissing) {
    // The parent folder is deliberately absent: writePrivateFile does not create it.
    const auto written = writePrivateFile(dir.path() / "missing" / "config.json", "{}");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text, "No such file or directory");
}

TEST(PrivateDirectoriesTest, CreatesTheLastLevelOwnerOnlyAndTheOthersOpenToPassThrough) {
    // With no bits masked, the modes below are exactly those that were asked for.
    const UmaskScope usual(0);
    ScratchDir dir;
    const auto nested = dir.path() / "a" / "b" / "c";
    ASSERT_TRUE(createPrivateDirectories(nested));
    for (const auto& level : {dir.path() / "a", dir.path() / "a" / "b"}) {
        EXPECT_TRUE(std::filesystem::is_directory(level)) << level;
        EXPECT_EQ(modeOf(level), 0755u) << level;
    }
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_TRUE(createPrivateDirectories(nested)) << "an existing directory is fine";
}

TEST(PrivateDirectoriesTest, FailsWhenAFileStandsInThePath) {
    ScratchDir dir;
    { std::ofstream(dir.path() / "file") << "x"; }
    // The file stands first as a parent, then as the last level. A plain mkdir reports the second
    // case as "File exists", so the text expected there depends on the kind of the existing entry.
    const auto made = createPrivateDirectories(dir.path() / "file" / "sub");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text, "Not a directory");
    const auto onFile = createPrivateDirectories(dir.path() / "file");
    ASSERT_FALSE(onFile);
    EXPECT_EQ(onFile.error().text, "Not a directory");
}

struct StateRootCase {
    const char* name;
    std::optional<std::string> root;
    std::string expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const StateRootCase& row, std::ostream* out) {
    *out << row.name;
}

class StateDirPathTest : public ::testing::TestWithParam<StateRootCase> {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("ZEMORA_STATE_ROOT")) {
            // Copied at once, since a later setenv may invalidate the pointer from getenv.
            // TearDown also runs after a failed ASSERT, so the value is restored then too.
            saved_ = old;
        }
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("ZEMORA_STATE_ROOT", saved_->c_str(), 1);
        } else {
            ::unsetenv("ZEMORA_STATE_ROOT");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_P(StateDirPathTest, JoinsTheRootWithZemora) {
    const auto& param = GetParam();
    if (param.root) {
        ::setenv("ZEMORA_STATE_ROOT", param.root->c_str(), 1);
    } else {
        ::unsetenv("ZEMORA_STATE_ROOT");
    }
    const auto path = stateDirPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->string(), param.expected);
}

// An unset and an empty root both fall back to /var/lib, while a given root gets "zemora"
// appended.
INSTANTIATE_TEST_SUITE_P(Roots, StateDirPathTest,
                         ::testing::Values(StateRootCase{"unset", std::nullopt, "/var/lib/zemora"},
                                           StateRootCase{"empty", "", "/var/lib/zemora"},
                                           StateRootCase{"given", "/tmp/zemora-root",
                                                         "/tmp/zemora-root/zemora"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ExecutablePathTest, IsTheResolvedPathOfThisProgram) {
    const auto path = executablePath();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    // Needed besides the next check, because equivalent follows links and would accept a link to
    // the program as well.
    EXPECT_FALSE(std::filesystem::is_symlink(*path));
    EXPECT_TRUE(std::filesystem::equivalent(*path, "/proc/self/exe"));
}

}  // namespace
}  // namespace zemora::platform
