// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include "platform/state_dir_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "acl_entries_win32.h"
#include "platform/files.h"
#include "platform/security.h"
#include "support/scratch_dir.h"
#include "win32-support/unique_handle_win32.h"

namespace zemora::platform {
namespace {

// The folders beside dir that makeStateDirectory moved a foreign one to.
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    const std::wstring prefix = dir.filename().native() + L".foreign-";
    for (const auto& entry : std::filesystem::directory_iterator(dir.parent_path())) {
        if (entry.path().filename().native().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The file index that tells one file from every other of its volume (the volume's serial is
// left out: Wine answers 0 for it through a handle whose folder was renamed).
std::uint64_t fileIdentity(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

std::uint64_t identityOf(const std::filesystem::path& file) {
    const win32::UniqueHandle opened(CreateFileW(
        file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, 0, nullptr));
    return opened ? fileIdentity(opened.get()) : 1;
}

std::vector<std::filesystem::path> entriesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries.push_back(entry.path());
    }
    return entries;
}

bool isEmptyDirectory(const std::filesystem::path& dir) {
    return std::filesystem::is_directory(dir) && std::filesystem::is_empty(dir);
}

// A folder made the way an ordinary user would make it, with the given SDDL (nullptr: what
// it inherits from its parent), and a file in it.
void plantFolder(const std::filesystem::path& dir, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl != nullptr) {
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                         &descriptor, nullptr));
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const BOOL made = CreateDirectoryW(dir.c_str(), sddl ? &attributes : nullptr);
    LocalFree(descriptor);
    ASSERT_TRUE(made) << GetLastError();
    std::ofstream(dir / L"config.json") << "{\"planted\":true}";
}

constexpr const char* kNoFolderSecurity =
    "this file system keeps no security descriptors (Wine derives them from Unix mode bits): "
    "no folder can show who made it, so the service keeps the one it finds";

TEST(MakeStateDirectoryTest, CreatesAMissingOneWithItsParents) {
    zemora::test::ScratchDir scratch;
    const auto dir = scratch.path() / L"ProgramData" / L"Zemora";
    const auto made = makeStateDirectory(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(isEmptyDirectory(dir));
    EXPECT_TRUE(movedAside(dir).empty());
}

TEST(MakeStateDirectoryTest, KeepsTheOneItMadeWithTheServiceLog) {
    zemora::test::ScratchDir scratch;
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_TRUE(makeStateDirectory(dir));
    ASSERT_TRUE(lockDown(dir));
    std::ofstream(dir / L"service.log") << "earlier run\n";
    const auto again = makeStateDirectory(dir);
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_TRUE(std::filesystem::exists(dir / L"service.log")) << "the service's log was lost";
    EXPECT_TRUE(movedAside(dir).empty());
    EXPECT_EQ(entriesIn(scratch.path()), std::vector{dir}) << "a probe or other folder was left";
}

TEST(IsOwnStateDirectoryTest, IsTheFolderThatTheServiceMadeAndLockedDown) {
    zemora::test::ScratchDir scratch;
    if (!test::fileSystemKeepsDescriptors(scratch.path().native())) {
        GTEST_SKIP() << kNoFolderSecurity;
    }
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_TRUE(createPrivateDirectories(dir));
    const auto made = isOwnStateDirectory(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(*made) << "as created";
    ASSERT_TRUE(lockDown(dir));
    const auto locked = isOwnStateDirectory(dir);
    ASSERT_TRUE(locked) << locked.error().text;
    EXPECT_TRUE(*locked) << "as locked down";
}

TEST(IsOwnStateDirectoryTest, AFileIsNeverIt) {
    zemora::test::ScratchDir scratch;
    const auto file = scratch.path() / L"Zemora";
    std::ofstream(file) << "not a folder";
    const auto own = isOwnStateDirectory(file);
    ASSERT_TRUE(own) << own.error().text;
    EXPECT_FALSE(*own);
}

struct ForeignCase {
    const char* name;
    const wchar_t* sddl;  // nullptr: inherited from the parent, as a user's new folder is
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ForeignCase& row, std::ostream* out) {
    *out << row.name;
}

class MakeStateDirectoryForeignTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(MakeStateDirectoryForeignTest, MovesItAsideAndMakesAnEmptyOne) {
    zemora::test::ScratchDir scratch;
    if (!test::fileSystemKeepsDescriptors(scratch.path().native())) {
        GTEST_SKIP() << kNoFolderSecurity;
    }
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_NO_FATAL_FAILURE(plantFolder(dir, GetParam().sddl));
    const auto own = isOwnStateDirectory(dir);
    ASSERT_TRUE(own) << own.error().text;
    EXPECT_FALSE(*own);

    const auto made = makeStateDirectory(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(isEmptyDirectory(dir)) << "the planted content is still in the state directory";
    const auto aside = movedAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(aside[0] / L"config.json")) << "nothing may be lost";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MakeStateDirectoryForeignTest,
    ::testing::Values(ForeignCase{"Inherited", nullptr},
                      // The service's rights plus one for everyone.
                      ForeignCase{"GrantsEveryone",
                                  L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
                                  L"(A;OICI;FA;;;WD)"},
                      // Protected, but not closed: the users may add files.
                      ForeignCase{"GrantsUsers", L"D:P(A;OICI;FA;;;SY)(A;OICI;0x6;;;BU)"},
                      // The service's DACL, but not protected: it inherits the parent's too.
                      ForeignCase{"Unprotected", L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MakeStateDirectoryTest, WhereFoldersKeepNoSecurityTheOneFoundIsKept) {
    zemora::test::ScratchDir scratch;
    if (test::fileSystemKeepsDescriptors(scratch.path().native())) {
        GTEST_SKIP() << "this file system keeps security descriptors; a foreign folder is moved";
    }
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_NO_FATAL_FAILURE(plantFolder(dir, nullptr));
    const auto made = makeStateDirectory(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(std::filesystem::exists(dir / L"config.json"));
    EXPECT_TRUE(movedAside(dir).empty());
    EXPECT_EQ(entriesIn(scratch.path()), std::vector{dir}) << "the probe folder was left behind";
}

TEST(MoveAsideAndRemakeTest, MovesAFolderWithWhatIsInItAndMakesAnEmptyOne) {
    zemora::test::ScratchDir scratch;
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_NO_FATAL_FAILURE(plantFolder(dir, nullptr));
    std::filesystem::create_directory(dir / L"tunnel");
    std::ofstream(dir / L"tunnel" / L"cache.db") << "planted";

    const auto made = moveAsideAndRemake(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(isEmptyDirectory(dir)) << "the planted content is still in the state directory";
    const auto aside = movedAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(aside[0] / L"config.json")) << "nothing may be lost";
    EXPECT_TRUE(std::filesystem::exists(aside[0] / L"tunnel" / L"cache.db"));
    const std::wstring name = aside[0].filename().native();
    EXPECT_TRUE(std::regex_match(name, std::wregex(LR"(Zemora\.foreign-\d{8}T\d{6}Z-\d+)")))
        << aside[0].string();
}

TEST(MoveAsideAndRemakeTest, AFileInThePlaceIsMovedAside) {
    zemora::test::ScratchDir scratch;
    const auto dir = scratch.path() / L"Zemora";
    std::ofstream(dir) << "not a folder";
    const auto made = moveAsideAndRemake(dir);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_TRUE(isEmptyDirectory(dir));
    EXPECT_EQ(movedAside(dir).size(), 1u);
}

// A user who planted the folder keeps a file in it open to read what the service writes
// later. Either the folder moves and the handle with it, or (where the system refuses to
// rename a folder with open files, as NTFS does) the service refuses the folder; in no case
// may the handle name anything in the state directory the service goes on to use.
TEST(MoveAsideAndRemakeTest, NoHandleOpenedInTheOldFolderSurvivesIntoTheNewOne) {
    zemora::test::ScratchDir scratch;
    const auto dir = scratch.path() / L"Zemora";
    ASSERT_NO_FATAL_FAILURE(plantFolder(dir, nullptr));
    win32::UniqueHandle held(CreateFileW((dir / L"config.json").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    const auto made = moveAsideAndRemake(dir);
    if (!made) {
        EXPECT_TRUE(made.error().text.starts_with("moving aside ")) << made.error().text;
        EXPECT_TRUE(std::filesystem::exists(dir / L"config.json")) << "nothing may be lost";
        return;
    }
    EXPECT_TRUE(isEmptyDirectory(dir)) << "the held file is still in the state directory";
    const auto aside = movedAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    // The handle's file is the one in the moved folder (the file's identity, not the name the
    // handle was opened by, which Wine keeps unchanged).
    const std::uint64_t heldFile = fileIdentity(held.get());
    ASSERT_NE(heldFile, 0u) << GetLastError();
    EXPECT_EQ(heldFile, identityOf(aside[0] / L"config.json"));
}

}  // namespace
}  // namespace zemora::platform
