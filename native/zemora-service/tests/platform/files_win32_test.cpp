// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "acl_entries_win32.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/security.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

// Binary mode keeps carriage returns as they are. A file that cannot be opened reads as an empty
// string, just like an empty file.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Takes single bytes up to the line feed, which is dropped. It also returns when the stream ends
// or fails, with whatever arrived before that.
std::string readLine(ReadStream& stream) {
    std::string line;
    char c = 0;
    for (;;) {
        auto got = stream.read(std::span(&c, 1));
        if (!got || *got == 0 || c == '\n') {
            return line;
        }
        line.push_back(c);
    }
}

// On Windows a path built from a plain std::string is converted through the active code page.
// Going through u8string makes the bytes count as UTF-8.
std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

TEST(ExecutablePathTest, IsThisProgramInTheOrdinaryDriveForm) {
    auto path = executablePath();
    ASSERT_TRUE(path) << path.error().text;
    EXPECT_TRUE(path->is_absolute()) << path->string();
    EXPECT_EQ(path->filename(), L"zemora_service_platform_tests.exe");
    // The path must look like C:\dir\x.exe, not like the extended form \\?\C:\dir\x.exe.
    EXPECT_FALSE(path->native().starts_with(LR"(\\?\)")) << path->string();
    EXPECT_TRUE(std::filesystem::is_regular_file(*path));
}

TEST(ExecutablePathTest, ResolvesASymbolicLinkToTheProgram) {
    zemora::test::ScratchDir scratch;
    auto self = executablePath();
    ASSERT_TRUE(self);
    const auto real = self->parent_path() / L"zemora_platform_test_child.exe";
    const auto link = scratch.path() / L"linked-child.exe";
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    const BOOL made = CreateSymbolicLinkW(link.c_str(), real.c_str(), flags);
    // Read right after the call, before another system call can overwrite it, and only on failure,
    // since a success need not reset the last error.
    const DWORD error = made ? ERROR_SUCCESS : GetLastError();
    // Wine 8.0's CreateSymbolicLinkW reports success without making anything; Windows
    // without developer mode refuses symbolic links to unelevated callers.
    if (error == ERROR_PRIVILEGE_NOT_HELD ||
        (made && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)) {
        GTEST_SKIP() << "this system cannot make a symbolic link (error " << error << ")";
    }
    ASSERT_TRUE(made) << "could not make the link: " << error;

    // The child is started under the link's name and reports its own path, so the answer shows
    // whether the link was resolved.
    auto child = spawnProcess(link, {"own-path"});
    ASSERT_TRUE(child) << child.error().error.text;
    auto out = (*child)->takeStdout();
    const std::string reported = readLine(*out);
    (*child)->wait();
    EXPECT_TRUE(std::filesystem::equivalent(fromUtf8(reported), real)) << reported;
    // equivalent follows links and would accept the link's path too. The name tells them apart:
    // linked-child.exe is the link, zemora_platform_test_child.exe the real file.
    EXPECT_EQ(fromUtf8(reported).filename(), real.filename()) << reported;
}

// Sets (or with nullopt removes) ProgramData for one test and puts the old value back.
class ProgramDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Windows limits a variable to 32767 characters, so with the terminator the value fits and
        // no second call for a larger buffer is needed.
        wchar_t buffer[32768];
        const DWORD length = GetEnvironmentVariableW(L"ProgramData", buffer, 32768);
        // The returned length leaves out the terminator. It is 0 for a variable that is unset or
        // empty, and saved_ then stays nullopt.
        if (length > 0) {
            saved_ = std::wstring(buffer, length);
        }
    }
    void TearDown() override {
        // A null value removes the variable instead of emptying it.
        SetEnvironmentVariableW(L"ProgramData", saved_ ? saved_->c_str() : nullptr);
    }
    static void set(const wchar_t* value) { SetEnvironmentVariableW(L"ProgramData", value); }

private:
    std::optional<std::wstring> saved_;
};

TEST_F(ProgramDataTest, StateDirIsZemoraUnderProgramData) {
    set(LR"(D:\Data\Program Data)");
    auto dir = stateDirPath();
    ASSERT_TRUE(dir) << dir.error().text;
    // Only the path's text is compared. The blank in the folder name must come through without
    // quotes.
    EXPECT_EQ(dir->native(), LR"(D:\Data\Program Data\Zemora)");
}

// Adds the parameter through WithParamInterface because ProgramDataTest already derives from Test,
// and TestWithParam would bring in a second Test base.
class ProgramDataMissingTest : public ProgramDataTest,
                               public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(ProgramDataMissingTest, IsReportedAsNotSet) {
    set(GetParam());
    auto dir = stateDirPath();
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().text, "ProgramData is not set");
}

// The name depends on whether the pointer is null, not on the text: nullptr removes the variable
// and gives "Unset", while L"" is a valid pointer and gives "Empty". Both must lead to the same
// error.
INSTANTIATE_TEST_SUITE_P(Values, ProgramDataMissingTest, ::testing::Values(nullptr, L""),
                         [](const auto& row) { return row.param ? "Empty" : "Unset"; });

TEST(CreatePrivateDirectoriesTest, CreatesMissingParentsAndAcceptsAnExistingDirectory) {
    zemora::test::ScratchDir scratch;
    const auto dir = scratch.path() / L"a" / L"b" / L"Zemora";
    const auto made = createPrivateDirectories(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // The second call finds every level in place and must still succeed.
    const auto again = createPrivateDirectories(dir);
    EXPECT_TRUE(again) << again.error().text;
}

TEST(CreatePrivateDirectoriesTest, AFileInTheWayFailsWithTheSystemsText) {
    zemora::test::ScratchDir scratch;
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the directories are requested. The file then blocks first a parent level and
    // below the last level itself.
    std::ofstream(scratch.path() / L"a") << "in the way";
    const auto made = createPrivateDirectories(scratch.path() / L"a" / L"Zemora");
    ASSERT_FALSE(made);
    EXPECT_FALSE(made.error().text.empty());
    const auto onTheFile = createPrivateDirectories(scratch.path() / L"a");
    EXPECT_FALSE(onTheFile) << "a file is not a directory";
}

struct ContentCase {
    const char* name;
    std::string before;  // empty: no file yet
    std::string bytes;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ContentCase& row, std::ostream* out) {
    *out << row.name;
}

class WritePrivateFileTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(WritePrivateFileTest, LeavesExactlyTheBytesAndNothingElse) {
    zemora::test::ScratchDir scratch;
    const auto file = scratch.path() / L"config.json";
    if (!GetParam().before.empty()) {
        // Binary here too, so the earlier content has exactly the given size, and the stream is
        // closed before the write under test.
        std::ofstream(file, std::ios::binary) << GetParam().before;
    }
    const auto written = writePrivateFile(file, GetParam().bytes);
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_EQ(readBytes(file), GetParam().bytes);
    // Counts the folder's entries. The count also covers the "Empty" row, where readBytes alone
    // could not tell an empty file from a missing one.
    const auto entries = std::distance(std::filesystem::directory_iterator(scratch.path()),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "no scratch file may be left behind";
}

// In "ShorterThanBefore" 7 bytes replace 5000, so a write without truncation would leave 4993 old
// ones behind. The explicit length 12 keeps the zero byte in the third row; without it the string
// would stop after 8 characters.
INSTANTIATE_TEST_SUITE_P(Contents, WritePrivateFileTest,
                         ::testing::Values(ContentCase{"NewFile", "", "{}"},
                                           ContentCase{"ShorterThanBefore", std::string(5000, 'o'),
                                                       "{\"a\":1}"},
                                           ContentCase{"LineEndsAndZerosUntouched", "x",
                                                       std::string("{\r\n\"k\":\"\0\"\n}", 12)},
                                           ContentCase{"Empty", "old", ""}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WritePrivateFileSecurityTest, APlantedFilesOwnDaclDoesNotSurvive) {
    zemora::test::ScratchDir scratch;
    // Without stored descriptors the planted DACL would never exist and the test would prove
    // nothing, so this is settled first.
    if (!test::fileSystemKeepsDescriptors(scratch.path().native())) {
        GTEST_SKIP() << "this file system keeps no security descriptors (Wine derives them "
                        "from Unix mode bits), so a planted file's DACL cannot be made";
    }
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_TRUE(createPrivateDirectories(dir));
    // Someone created the file before the directory was locked, open to everyone.
    const auto file = dir / L"config.json";
    // The SDDL text describes a protected DACL with one entry that allows everyone full file
    // access. Protection keeps inherited entries out, which is why exactly one entry is expected
    // further down.
    PSECURITY_DESCRIPTOR open = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &open, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), open, FALSE};
    HANDLE planted = CreateFileW(file.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // The descriptor must live until CreateFileW has returned, because attributes only points to
    // it.
    LocalFree(open);
    ASSERT_NE(planted, INVALID_HANDLE_VALUE);
    // The handle was opened with share mode 0, so while it stays open other attempts to open the
    // file for reading or writing fail.
    CloseHandle(planted);
    {
        test::ReadBack plantedSecurity;
        test::readSecurity(file.native(), plantedSecurity);
        ASSERT_EQ(test::entriesOf(plantedSecurity.dacl).size(), 1u)
            << "the planted file's own DACL did not take";
    }
    // Comes after the planting, so the file already has its own protected DACL when the directory
    // is locked.
    ASSERT_TRUE(lockDown(dir));

    const auto written = writePrivateFile(file, "{\"secret\":1}");
    ASSERT_TRUE(written) << written.error().text;
    test::ReadBack security;
    test::readSecurity(file.native(), security);
    // Checked before the loop, because a failed read leaves dacl null, entriesOf then returns
    // nothing and the loop would pass without looking at an entry.
    ASSERT_EQ(security.status, static_cast<DWORD>(ERROR_SUCCESS));
    // S-1-1-0 is the SID of everyone, the same group that WD names in the SDDL text above.
    for (const auto& entry : test::entriesOf(security.dacl)) {
        EXPECT_NE(entry.sid, "S-1-1-0") << "everyone can still read the configuration";
    }
    EXPECT_EQ(readBytes(file), "{\"secret\":1}");
}

TEST(WritePrivateFileTest, AMissingDirectoryFailsWithTheSystemsText) {
    zemora::test::ScratchDir scratch;
    // The folder is not created on the way. Just a non-empty text is required, since the system's
    // messages depend on its language.
    const auto written = writePrivateFile(scratch.path() / L"missing" / L"config.json", "{}");
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().text.empty());
}

}  // namespace
}  // namespace zemora::platform
