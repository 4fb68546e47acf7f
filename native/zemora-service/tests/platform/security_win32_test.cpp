// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "acl_entries_win32.h"
#include "path_text.h"
#include "platform/security.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using test::AclEntry;

// Makes both the files and the subfolders created in the directory inherit an entry.
constexpr int kInheritBoth = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// What a locked-down directory must hold: full access for SYSTEM (S-1-5-18) and for the
// Administrators (S-1-5-32-544). The tests compare whole vectors, so an extra entry or another
// order fails as well.
const std::vector<AclEntry>& stateDirEntries() {
    static const std::vector<AclEntry> entries{
        {ACCESS_ALLOWED_ACE_TYPE, kInheritBoth, FILE_ALL_ACCESS, "S-1-5-18"},
        {ACCESS_ALLOWED_ACE_TYPE, kInheritBoth, FILE_ALL_ACCESS, "S-1-5-32-544"},
    };
    return entries;
}

TEST(SecurityTest, CurrentUserSidIsAStringSid) {
    auto sid = currentUserSID();
    ASSERT_TRUE(sid) << sid.error().text;
    // regex_match must cover the whole text, and at least one number has to follow the authority:
    // S-1-5-18 matches, S-1-5 does not.
    EXPECT_TRUE(std::regex_match(*sid, std::regex(R"(S-1-\d+(-\d+)+)"))) << *sid;
    PSID parsed = nullptr;
    // Widening char by char is enough because a string SID is plain ASCII. The call allocates the
    // SID, hence the LocalFree below.
    ASSERT_TRUE(ConvertStringSidToSidW(std::wstring(sid->begin(), sid->end()).c_str(), &parsed));
    EXPECT_TRUE(IsValidSid(parsed));
    LocalFree(parsed);
}

TEST(SecurityTest, ElevationAgreesWithAnEnabledAdministratorsGroup) {
    // With UAC an elevated token is the one whose Administrators group is enabled.
    auto elevated = isElevated();
    ASSERT_TRUE(elevated) << elevated.error().text;
    BYTE admins[SECURITY_MAX_SID_SIZE];
    // Holds the buffer's capacity on the way in and the SID's length on the way out.
    DWORD size = sizeof admins;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
    BOOL member = FALSE;
    // A null token means the caller's own. The answer is true only for an enabled group, so a
    // token that carries Administrators for deny only counts as not elevated.
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_EQ(*elevated, member != FALSE);
}

constexpr char kNoDescriptors[] =
    "this file system keeps no security descriptors (Wine derives them from Unix mode "
    "bits), so the directory's DACL and owner cannot be read back";

class LockDownTest : public ::testing::Test {
protected:
    // The new directory starts with whatever security it inherits from the scratch directory,
    // which lockDown then has to replace.
    std::filesystem::path makeDir(const wchar_t* name) {
        const auto dir = scratch_.path() / name;
        std::filesystem::create_directory(dir);
        return dir;
    }

    zemora::test::ScratchDir scratch_;
};

// The cases that read the security back.
class LockDownReadBackTest : public LockDownTest {
protected:
    // The check sits in this derived fixture so that the cases about refusals and errors still run
    // where no descriptors are kept.
    void SetUp() override {
        if (!test::fileSystemKeepsDescriptors(scratch_.path().native())) {
            GTEST_SKIP() << kNoDescriptors;
        }
    }
};

TEST_F(LockDownReadBackTest, GivesTheDirectoryAProtectedDaclAndTheAdministratorsAsOwner) {
    const auto dir = makeDir(L"Zemora");
    const auto locked = lockDown(dir);
    ASSERT_TRUE(locked) << locked.error().text;

    test::ReadBack security;
    test::readSecurity(dir.native(), security);
    // The owner and the DACL are worth comparing only once the read itself has succeeded.
    ASSERT_EQ(security.status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(test::sidText(security.owner), "S-1-5-32-544");
    EXPECT_TRUE(security.daclProtected()) << "nothing may be inherited from the parent";
    EXPECT_EQ(test::entriesOf(security.dacl), stateDirEntries());
}

TEST_F(LockDownReadBackTest, FilesCreatedAfterwardsInheritOnlyTheTwoEntries) {
    const auto dir = makeDir(L"Zemora");
    ASSERT_TRUE(lockDown(dir));
    const auto file = dir / L"config.json";
    // The stream is a temporary, so the file is written and closed before its security is read.
    std::ofstream(file) << "{}";

    test::ReadBack security;
    test::readSecurity(file.native(), security);
    ASSERT_EQ(security.status, static_cast<DWORD>(ERROR_SUCCESS));
    // A file has nothing below it to inherit, so its copies lose both inheritance flags and carry
    // INHERITED_ACE instead.
    const std::vector<AclEntry> expected{
        {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, FILE_ALL_ACCESS, "S-1-5-18"},
        {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, FILE_ALL_ACCESS, "S-1-5-32-544"},
    };
    EXPECT_EQ(test::entriesOf(security.dacl), expected);
}

TEST_F(LockDownReadBackTest, ASecondLockDownLeavesTheSameSecurity) {
    const auto dir = makeDir(L"Zemora");
    ASSERT_TRUE(lockDown(dir));
    const auto again = lockDown(dir);
    ASSERT_TRUE(again) << again.error().text;
    test::ReadBack security;
    test::readSecurity(dir.native(), security);
    // The second call has to replace the DACL and not add to it, which would give four entries
    // instead of two.
    EXPECT_EQ(test::entriesOf(security.dacl), stateDirEntries());
}

// Makes link a junction (mount point) to target, as mklink /J does.
DWORD makeJunction(const std::filesystem::path& link, const std::filesystem::path& target) {
    // A reparse point can be set only on an empty directory, so a fresh one is made first. If a
    // later step fails, it stays behind as a plain directory and the error code goes to the
    // caller.
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        return GetLastError();
    }
    // Opening a directory takes FILE_FLAG_BACKUP_SEMANTICS. FILE_FLAG_OPEN_REPARSE_POINT opens the
    // directory itself and not what it may lead to.
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    const std::wstring substitute = L"\\??\\" + target.native();
    const std::wstring print = target.native();
    // REPARSE_DATA_BUFFER's mount-point form: tag, lengths, then both names, each ended by 0.
    const USHORT substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    const USHORT printBytes = static_cast<USHORT>(print.size() * sizeof(wchar_t));
    // Adds one closing zero for each name, which the two lengths leave out: 16 + 8 + 4 = 28 bytes
    // in the example.
    const USHORT pathBytes = substituteBytes + printBytes + 2 * sizeof(wchar_t);
    // Eight bytes of header, eight for the four name fields, then the names: 44 bytes in the
    // example. The vector starts zeroed, so the reserved field and both closing zeros need no
    // writing.
    std::vector<BYTE> buffer(8 + 8 + pathBytes);
    auto put16 = [&](std::size_t at, USHORT value) { std::memcpy(&buffer[at], &value, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    // 36 in the example, which is the whole buffer of 44 without its header.
    put16(4, static_cast<USHORT>(8 + pathBytes));  // data length after the 8-byte header
    put16(8, 0);                                   // substitute name offset
    put16(10, substituteBytes);
    // Name offsets count from the start of the name area at byte 16, not from the start of the
    // buffer. Here 16 + 2 = 18, so the print name lands at byte 34, where the second memcpy below
    // puts it.
    put16(12, static_cast<USHORT>(substituteBytes + sizeof(wchar_t)));  // print name offset
    put16(14, printBytes);
    std::memcpy(&buffer[16], substitute.data(), substituteBytes);
    std::memcpy(&buffer[16 + substituteBytes + sizeof(wchar_t)], print.data(), printBytes);
    DWORD returned = 0;
    const BOOL set =
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    // Read before CloseHandle, which may overwrite the thread's last error.
    const DWORD error = set ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    return error;
}

DWORD makeDirectorySymlink(const std::filesystem::path& link, const std::filesystem::path& target) {
    // Windows tells links to directories from links to files, so the kind must be given. The
    // second flag lets a caller without elevation make the link when developer mode is on.
    const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) ? ERROR_SUCCESS
                                                                    : GetLastError();
}

struct LinkCase {
    const char* name;
    // Returns a Win32 error code, ERROR_SUCCESS when the link was made, so the tests can tell a
    // system that cannot make this kind from a real failure.
    DWORD (*make)(const std::filesystem::path& link, const std::filesystem::path& target);
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LinkCase& row, std::ostream* out) {
    *out << row.name;
}

class LockDownLinkTest : public LockDownTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LockDownLinkTest, RefusesTheLinkAndLeavesItsTargetAlone) {
    const auto target = makeDir(L"elsewhere");
    // The owner and the DACL depend on the account and the folder the test runs in, so they are
    // recorded here and compared later instead of being written out.
    test::ReadBack before;
    test::readSecurity(target.native(), before);
    ASSERT_EQ(before.status, static_cast<DWORD>(ERROR_SUCCESS));

    const auto link = scratch_.path() / L"Zemora";
    const DWORD made = GetParam().make(link, target);
    // Reports the attributes of the link itself and not of its target, which is what lets the
    // checks below recognise a reparse point.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    // Wine 8.0 has no junctions (ERROR_NOT_SUPPORTED) and its CreateSymbolicLinkW reports
    // success without making anything; Windows without developer mode refuses symbolic
    // links to unelevated callers. A link that does not exist cannot be refused.
    if (made == ERROR_NOT_SUPPORTED || made == ERROR_PRIVILEGE_NOT_HELD ||
        (made == ERROR_SUCCESS && attributes == INVALID_FILE_ATTRIBUTES)) {
        GTEST_SKIP() << "this system cannot make a " << GetParam().name << " (error " << made
                     << ")";
    }
    ASSERT_EQ(made, static_cast<DWORD>(ERROR_SUCCESS)) << "could not make the link";
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    // Without this, a plain directory in the link's place would make the refusal below say nothing
    // about links.
    ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the system does not show the link as a reparse point";

    const auto locked = lockDown(link);
    ASSERT_FALSE(locked) << "a link must not be secured in place of a directory";
    const std::string prefix = "securing ";
    // Only the start of the message is fixed; the full text is printed if it differs.
    EXPECT_EQ(locked.error().text.substr(0, prefix.size()), prefix) << locked.error().text;

    test::ReadBack after;
    test::readSecurity(target.native(), after);
    EXPECT_EQ(test::sidText(after.owner), test::sidText(before.owner));
    EXPECT_EQ(test::entriesOf(after.dacl), test::entriesOf(before.dacl));
    // Removes the link and leaves the directory it leads to.
    RemoveDirectoryW(link.c_str());
}

INSTANTIATE_TEST_SUITE_P(Links, LockDownLinkTest,
                         ::testing::Values(LinkCase{"Junction", &makeJunction},
                                           LinkCase{"DirectorySymlink", &makeDirectorySymlink}),
                         [](const auto& row) { return std::string(row.param.name); });

// What an ordinary user could have placed in the state directory before it was locked down.
class TakeOverTest : public LockDownTest {
protected:
    // Initialised after the LockDownTest base, so scratch_ is ready and the directory already
    // exists when SetUp runs.
    std::filesystem::path dir = makeDir(L"Zemora");
    std::filesystem::path outside = scratch_.path() / L"outside.txt";

    void SetUp() override {
        // Has to precede the file inside it: ofstream creates no folders and would fail without a
        // word.
        std::filesystem::create_directory(dir / L"sub");
        std::ofstream(outside) << "outside";
        std::ofstream(dir / L"service.log") << "planted log";
        std::ofstream(dir / L"sub" / L"file") << "planted file";
    }

    // A missing file reads as an empty string, so comparing with a non-empty text also proves that
    // the file still exists. Binary mode keeps line ends as they are.
    static std::string contentOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(TakeOverTest, RemovesSecondNamesOfFilesElsewhereAndKeepsTheRest) {
    // A hard link needs both names on one volume, which holds because both lie in the scratch
    // directory.
    ASSERT_TRUE(CreateHardLinkW((dir / L"sub" / L"hard").c_str(), outside.c_str(), nullptr));
    ASSERT_TRUE(lockDown(dir));
    const auto taken = takeOverEntries(dir);
    ASSERT_TRUE(taken) << taken.error().text;
    // Deleting one of two names leaves the file itself, which the next check reads through the
    // other name.
    EXPECT_FALSE(std::filesystem::exists(dir / L"sub" / L"hard"));
    EXPECT_EQ(contentOf(outside), "outside");
    EXPECT_EQ(contentOf(dir / L"service.log"), "planted log");
    EXPECT_EQ(contentOf(dir / L"sub" / L"file"), "planted file");
}

TEST_F(TakeOverTest, GivesEveryEntryTheServicesOwnerAndOnlyTheInheritedRights) {
    if (!test::fileSystemKeepsDescriptors(scratch_.path().native())) {
        GTEST_SKIP() << kNoDescriptors;
    }
    // A planted file that grants everyone everything, with its own protected DACL.
    PSECURITY_DESCRIPTOR open = nullptr;
    // D:P is a protected DACL, and its one entry allows (A) full access (FA) to everyone (WD).
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &open, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL everyone = nullptr;
    // The pointer leads into the descriptor and is no copy, so the descriptor may be freed only
    // after the DACL has been set on the file.
    ASSERT_TRUE(GetSecurityDescriptorDacl(open, &present, &everyone, &defaulted));
    // The cast is there because the function takes a non-const name. The protected flag cuts the
    // file off from inheritance, a state that takeOverEntries must undo.
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>((dir / L"sub" / L"file").c_str()),
                                    SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, everyone, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(open);

    ASSERT_TRUE(lockDown(dir));
    const auto taken = takeOverEntries(dir);
    ASSERT_TRUE(taken) << taken.error().text;

    const std::vector<AclEntry> inherited{
        {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, FILE_ALL_ACCESS, "S-1-5-18"},
        {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, FILE_ALL_ACCESS, "S-1-5-32-544"},
    };
    // Covers one file directly in the directory and one a level down. Folders are left out, since
    // their inherited entries would also carry the inheritance flags.
    for (const auto& entry : {dir / L"service.log", dir / L"sub" / L"file"}) {
        test::ReadBack security;
        test::readSecurity(entry.native(), security);
        ASSERT_EQ(security.status, static_cast<DWORD>(ERROR_SUCCESS)) << entry;
        // A protected DACL would show that the planted one, or a copy of it, is still in place.
        EXPECT_FALSE(security.daclProtected()) << entry;
        EXPECT_EQ(test::entriesOf(security.dacl), inherited) << entry;
    }
}

// Starts from the tree that TakeOverTest plants, with the link added one level down in sub.
class TakeOverLinkTest : public TakeOverTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(TakeOverLinkTest, RemovesTheLinkAndLeavesItsTargetAlone) {
    const auto target = makeDir(L"elsewhere");
    // Deleting recursively through the link would take this file along, so its content at the end
    // shows that the link alone was removed.
    std::ofstream(target / L"kept") << "kept";
    const auto link = dir / L"sub" / L"link";
    const DWORD made = GetParam().make(link, target);
    const DWORD attributes = GetFileAttributesW(link.c_str());
    // As for LockDownLinkTest: Wine 8.0 makes neither kind.
    if (made == ERROR_NOT_SUPPORTED || made == ERROR_PRIVILEGE_NOT_HELD ||
        (made == ERROR_SUCCESS && attributes == INVALID_FILE_ATTRIBUTES)) {
        GTEST_SKIP() << "this system cannot make a " << GetParam().name << " (error " << made
                     << ")";
    }
    ASSERT_EQ(made, static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    ASSERT_TRUE(lockDown(dir));
    const auto taken = takeOverEntries(dir);
    ASSERT_TRUE(taken) << taken.error().text;
    // No entry of that name is left. A link whose target had vanished would still return its
    // attributes here.
    EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(contentOf(target / L"kept"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Links, TakeOverLinkTest,
                         ::testing::Values(LinkCase{"Junction", &makeJunction},
                                           LinkCase{"DirectorySymlink", &makeDirectorySymlink}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LockDownTest, RefusesAFile) {
    const auto file = scratch_.path() / L"Zemora";
    std::ofstream(file) << "not a directory";
    const auto locked = lockDown(file);
    ASSERT_FALSE(locked);
    EXPECT_NE(locked.error().text.find("not a directory"), std::string::npos)
        << locked.error().text;
}

TEST_F(LockDownTest, AMissingDirectoryFailsWithTheSystemsText) {
    const auto missing = scratch_.path() / L"missing";
    const auto locked = lockDown(missing);
    ASSERT_FALSE(locked);
    const std::string prefix = "securing " + missing.string() + ": ";
    EXPECT_EQ(locked.error().text.substr(0, prefix.size()), prefix) << locked.error().text;
    // The system's text depends on the language of Windows, so the test asks only that something
    // follows the prefix.
    EXPECT_GT(locked.error().text.size(), prefix.size());
}

// A program of the test's own whose descriptor is then given by SDDL (owner and DACL).
class RootOnlyWin32Test : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(program_) << "program"; }

    // Sets the owner and the protected DACL of the program; false when the system keeps
    // neither (they are read back).
    bool describe(const wchar_t* sddl) {
        // Sets the descriptor, reads it back and compares the two as SDDL text. Every failure on
        // the way returns false, which the tests take as a reason to skip.
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                  &descriptor, nullptr)) {
            return false;
        }
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        PSID owner = nullptr;
        // dacl and owner point into descriptor, so it is freed only after SetNamedSecurityInfoW
        // has used them.
        GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
        GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
        // Fails when the account running the test may not give the file this owner.
        const DWORD set =
            SetNamedSecurityInfoW(const_cast<wchar_t*>(program_.c_str()), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                      PROTECTED_DACL_SECURITY_INFORMATION,
                                  owner, nullptr, dacl, nullptr);
        LocalFree(descriptor);
        if (set != ERROR_SUCCESS) {
            return false;
        }
        PSECURITY_DESCRIPTOR readBack = nullptr;
        if (GetNamedSecurityInfoW(program_.c_str(), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, nullptr, nullptr, &readBack) != ERROR_SUCCESS) {
            return false;
        }
        // Stays null if the conversion fails, so it is tested before a wstring is built from it.
        LPWSTR text = nullptr;
        ConvertSecurityDescriptorToStringSecurityDescriptorW(
            readBack, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            &text, nullptr);
        // The comparison is exact, so each test has to write its SDDL the way the system prints
        // it. Another spelling of the same rights would skip the test instead of running it.
        const bool kept = text != nullptr && std::wstring(text) == sddl;
        if (!kept && text != nullptr) {
            std::fwprintf(stderr, L"the system keeps %ls for %ls\n", text, sddl);
        }
        LocalFree(text);
        LocalFree(readBack);
        return kept;
    }

    zemora::test::ScratchDir scratch_;
    // Declared after scratch_ because its initialiser uses it, and members are initialised in the
    // order of their declaration.
    std::filesystem::path program_ = scratch_.path() / L"sing-box.exe";
};

TEST_F(RootOnlyWin32Test, AProgramOfTheAdministratorsPasses) {
    // Reads as O:BA, the Administrators as owner, followed by D:P with the entries. The users (BU)
    // get read and execute (FRFX), which does not let them change the program.
    if (!describe(L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FRFX;;;BU)")) {
        GTEST_SKIP() << "this system does not keep a file's owner and DACL as set";
    }
    const auto verified = verifyRootOnly(program_);
    EXPECT_TRUE(verified) << verified.error().text;
}

TEST_F(RootOnlyWin32Test, AProgramOfAUserIsRefused) {
    // The DACL grants the users nothing, so the owner alone must cause the refusal: an owner can
    // rewrite the DACL whatever it says. BU is S-1-5-32-545 in the message.
    if (!describe(L"O:BUD:P(A;;FA;;;SY)(A;;FA;;;BA)")) {
        GTEST_SKIP() << "this system does not keep a file's owner and DACL as set";
    }
    const auto verified = verifyRootOnly(program_);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().text,
              pathText(program_) +
                  " belongs to S-1-5-32-545, not SYSTEM, the Administrators or TrustedInstaller");
}

TEST_F(RootOnlyWin32Test, AProgramEveryoneMayWriteIsRefused) {
    // The counterpart of the case before: the owner is acceptable, and the refusal must come from
    // the write access (FW) granted to everyone.
    if (!describe(L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FW;;;WD)")) {
        GTEST_SKIP() << "this system does not keep a file's owner and DACL as set";
    }
    const auto verified = verifyRootOnly(program_);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().text,
              pathText(program_) + " can be changed by others than the administrators");
}

}  // namespace
}  // namespace zemora::platform
