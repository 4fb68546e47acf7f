// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../path_text.h"
#include "files.h"
#include "security.h"
#include "state_dir_sddl_win32.h"
#include "state_dir_win32.h"
#include "system_error_win32.h"
#include "win32-support/unique_handle_win32.h"
#include "win32-support/wide_text_win32.h"

namespace zemora::platform {

namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

Result<win32::UniqueHandle> openOwnToken() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return failWithLastError();
    }
    return win32::UniqueHandle(token);
}

// Token information classes have variable sizes: ask for the size, then for the data.
Result<std::vector<std::byte>> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) {
        return failWithLastError();
    }
    std::vector<std::byte> buffer(size);
    if (!GetTokenInformation(token, kind, buffer.data(), size, &size)) {
        return failWithLastError();
    }
    return buffer;
}

}  // namespace

Result<std::string> currentUserSID() {
    auto token = openOwnToken();
    if (!token) {
        return std::unexpected(token.error());
    }
    auto user = tokenInformation(token->get(), TokenUser);
    if (!user) {
        return std::unexpected(user.error());
    }
    const auto* tokenUser = reinterpret_cast<const TOKEN_USER*>(user->data());
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(tokenUser->User.Sid, &text)) {
        return failWithLastError();
    }
    std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
    return win32::toUtf8(owned.get());
}

Result<bool> isElevated() {
    auto token = openOwnToken();
    if (!token) {
        return std::unexpected(token.error());
    }
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!GetTokenInformation(token->get(), TokenElevation, &elevation, sizeof elevation, &size)) {
        return failWithLastError();
    }
    return elevation.TokenIsElevated != 0;
}

Status lockDown(const std::filesystem::path& dir) {
    PSECURITY_DESCRIPTOR parsed = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kStateDirSddl, SDDL_REVISION_1,
                                                              &parsed, nullptr)) {
        return fail("parsing state dir SDDL", systemError(GetLastError()));
    }
    std::unique_ptr<void, LocalFreeDeleter> descriptor(parsed);

    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted)) {
        return fail("reading state dir DACL", systemError(GetLastError()));
    }
    if (!present || dacl == nullptr) {
        return fail("reading state dir DACL: the descriptor has no DACL");
    }

    // The owner of an object may always rewrite its DACL, so a directory that an ordinary
    // user created ahead of the service would stay theirs to open up again; the
    // Administrators group takes it over.
    BYTE adminsBuffer[SECURITY_MAX_SID_SIZE];
    DWORD adminsSize = sizeof adminsBuffer;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminsBuffer, &adminsSize)) {
        return fail("reading state dir DACL", systemError(GetLastError()));
    }

    const std::string context = "securing " + pathText(dir);
    // The handle names the directory entry itself, never what a link or junction points
    // to; the checks below and the new security both apply to that one object, so the
    // entry cannot be swapped for a link between the check and the change.
    win32::UniqueHandle handle(
        CreateFileW(dir.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        return fail(context, systemError(GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        return fail(context, systemError(GetLastError()));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return fail(context + ": the path is a symbolic link or junction, not a directory");
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return fail(context + ": not a directory");
    }

    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                      PROTECTED_DACL_SECURITY_INFORMATION;
    const DWORD status =
        SetSecurityInfo(handle.get(), SE_FILE_OBJECT, what, adminsBuffer, nullptr, dacl, nullptr);
    if (status != ERROR_SUCCESS) {
        return fail(context, systemError(status));
    }
    return {};
}

namespace {

// The owner this process gives to what it creates (LocalSystem's default, for the service).
Result<std::vector<BYTE>> ownOwnerSid() {
    auto token = openOwnToken();
    if (!token) {
        return std::unexpected(token.error());
    }
    DWORD size = 0;
    GetTokenInformation(token->get(), TokenOwner, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token->get(), TokenOwner, buffer.data(), size, &size)) {
        return failWithLastError();
    }
    const auto* owner = reinterpret_cast<const TOKEN_OWNER*>(buffer.data());
    std::vector<BYTE> sid(GetLengthSid(owner->Owner));
    if (!CopySid(static_cast<DWORD>(sid.size()), sid.data(), owner->Owner)) {
        return failWithLastError();
    }
    return sid;
}

// Removes a link, a junction or any other reparse point itself, never what it points to.
DWORD removeEntry(const std::filesystem::path& path, DWORD attributes) {
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                             ? RemoveDirectoryW(path.c_str())
                             : DeleteFileW(path.c_str());
    return removed ? ERROR_SUCCESS : GetLastError();
}

// Every entry below dir, as takeOverEntries says. Each one is opened as itself (never through
// a reparse point) and changed through that handle.
Status takeOverBelow(const std::filesystem::path& dir, PSID owner, PACL inheritOnly) {
    WIN32_FIND_DATAW found{};
    const std::filesystem::path pattern = dir / L"*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return fail("taking over " + pathText(dir), systemError(error));
    }
    std::vector<std::wstring> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);

    for (const std::wstring& name : names) {
        const std::filesystem::path entry = dir / name;
        const std::string context = "taking over " + pathText(entry);
        win32::UniqueHandle handle(CreateFileW(
            entry.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER | DELETE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!handle) {
            return fail(context, systemError(GetLastError()));
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle.get(), &info)) {
            return fail(context, systemError(GetLastError()));
        }
        const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link could lead anywhere, and a second name of a file makes the file itself
        // someone else's (changing its security would change that of the original).
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            (!directory && info.nNumberOfLinks > 1)) {
            handle.reset();
            if (const DWORD error = removeEntry(entry, info.dwFileAttributes);
                error != ERROR_SUCCESS) {
                return fail(context, systemError(error));
            }
            continue;
        }
        // An empty DACL that is not protected: the entry keeps only what it inherits from
        // the state directory.
        const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                          UNPROTECTED_DACL_SECURITY_INFORMATION;
        const DWORD status = SetSecurityInfo(handle.get(), SE_FILE_OBJECT, what, owner, nullptr,
                                             inheritOnly, nullptr);
        if (status != ERROR_SUCCESS) {
            return fail(context, systemError(status));
        }
        if (directory) {
            handle.reset();
            if (auto below = takeOverBelow(entry, owner, inheritOnly); !below) {
                return below;
            }
        }
    }
    return {};
}

}  // namespace

Status takeOverEntries(const std::filesystem::path& dir) {
    auto owner = ownOwnerSid();
    if (!owner) {
        return fail("taking over " + pathText(dir), owner.error());
    }
    ACL empty{};
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) {
        return fail("taking over " + pathText(dir), systemError(GetLastError()));
    }
    return takeOverBelow(dir, owner->data(), &empty);
}

}  // namespace zemora::platform

namespace zemora::platform {
namespace {

// SYSTEM, the Administrators and TrustedInstaller, and the account the service itself runs as
// (SYSTEM for the service; the elevated administrator who started a debug host): the
// accounts that may own and change what the service runs.
bool isTrustedSid(PSID sid, const std::string& ownSid) {
    if (IsWellKnownSid(sid, WinLocalSystemSid) ||
        IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
        return true;
    }
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return false;
    }
    const std::string utf8 = win32::toUtf8(text);
    LocalFree(text);
    return utf8 == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464" ||
           utf8 == ownSid;
}

std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return "an unknown account";
    }
    std::string utf8 = win32::toUtf8(text);
    LocalFree(text);
    return utf8;
}

// The rights by which another account could change what entry names: for the program, any
// write; for a folder above it, adding, removing or renaming its entries and changing its
// rights. A volume's root folder lets every user add folders of their own, which changes
// nothing already in it.
ACCESS_MASK changingRights(bool isFile, bool isVolumeRoot) {
    ACCESS_MASK rights = DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | GENERIC_WRITE |
                         FILE_DELETE_CHILD | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES;
    if (isFile || !isVolumeRoot) {
        rights |= FILE_WRITE_DATA | FILE_APPEND_DATA;  // FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY
    }
    return rights;
}

Status verifyEntry(const std::filesystem::path& entry, bool isFile, bool isVolumeRoot,
                   const std::string& ownSid) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetNamedSecurityInfoW(entry.c_str(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                             &owner, nullptr, &dacl, nullptr, &descriptor);
    if (read != ERROR_SUCCESS) {
        return fail(pathText(entry), systemError(read));
    }
    std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, &LocalFree);
    if (owner == nullptr || !isTrustedSid(owner, ownSid)) {
        return fail(pathText(entry) + " belongs to " + (owner ? sidText(owner) : "nobody") +
                    ", not SYSTEM, the Administrators or TrustedInstaller");
    }
    const auto others = fail(pathText(entry) + " can be changed by others than the administrators");
    if (dacl == nullptr) {
        return others;  // no DACL: everyone has every right
    }
    const ACCESS_MASK changing = changingRights(isFile, isVolumeRoot);
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!GetAce(dacl, index, &ace)) {
            return fail(pathText(entry), systemError(GetLastError()));
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & changing) != 0 && !isTrustedSid(sid, ownSid)) {
            return others;
        }
    }
    return {};
}

}  // namespace

Status verifyRootOnly(const std::filesystem::path& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) {
        return fail(pathText(path), Error{ec.message()});
    }
    const auto ownSid = currentUserSID();
    if (!ownSid) {
        return std::unexpected(ownSid.error());
    }
    bool isFile = !std::filesystem::is_directory(absolute, ec);
    for (auto entry = absolute;; entry = entry.parent_path()) {
        const bool isVolumeRoot = entry == entry.root_path();
        if (auto checked = verifyEntry(entry, isFile, isVolumeRoot, *ownSid); !checked) {
            return checked;
        }
        if (isVolumeRoot || entry == entry.parent_path()) {
            return {};
        }
        isFile = false;
    }
}

}  // namespace zemora::platform

namespace zemora::platform {
namespace {

Result<bool> isOwnStateDirectory(const std::filesystem::path& dir, const std::string& ownSid) {
    win32::UniqueHandle handle(
        CreateFileW(dir.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        // The service's own folder lets it read its security; one that does not was made to
        // keep the service out.
        if (GetLastError() == ERROR_ACCESS_DENIED) {
            return false;
        }
        return failWithLastError();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        return failWithLastError();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &dacl, nullptr, &descriptor);
    if (read != ERROR_SUCCESS) {
        return failWithCode(read);
    }
    std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, &LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        return failWithLastError();
    }
    if (owner == nullptr || !isTrustedSid(owner, ownSid) || dacl == nullptr ||
        (control & SE_DACL_PROTECTED) == 0) {
        return false;
    }
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!GetAce(dacl, index, &ace)) {
            return failWithLastError();
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            continue;  // takes rights away, never gives any
        }
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            return false;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if (!isTrustedSid(const_cast<DWORD*>(&allowed->SidStart), ownSid)) {
            return false;
        }
    }
    return true;
}

std::filesystem::path foreignNameFor(const std::filesystem::path& dir) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    wchar_t stamp[32] = {};
    swprintf(stamp, std::size(stamp), L"%04u%02u%02uT%02u%02u%02uZ", now.wYear, now.wMonth,
             now.wDay, now.wHour, now.wMinute, now.wSecond);
    std::filesystem::path aside = dir;
    aside += L".foreign-" + std::wstring(stamp) + L"-" + std::to_wstring(GetCurrentProcessId());
    return aside;
}

// Whether the file system beside dir keeps the security the service gives a folder: a probe
// folder made with it must read back as the service's own. Wine, for one, derives every
// descriptor from Unix mode bits; there no folder can show who made it, nor keep anyone out.
// A probe that cannot be made (a name taken) counts as kept: the foreign folder is moved.
bool keepsFolderSecurity(const std::filesystem::path& dir, const std::string& ownSid) {
    std::filesystem::path probe = dir;
    probe += L".probe-" + std::to_wstring(GetCurrentProcessId());
    PSECURITY_DESCRIPTOR parsed = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kStateDirSddl, SDDL_REVISION_1,
                                                              &parsed, nullptr)) {
        return true;
    }
    const std::unique_ptr<void, decltype(&LocalFree)> descriptor(parsed, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), parsed, FALSE};
    if (!CreateDirectoryW(probe.c_str(), &attributes)) {
        return true;
    }
    const auto own = isOwnStateDirectory(probe, ownSid);
    RemoveDirectoryW(probe.c_str());
    return !own || *own;
}

}  // namespace

Result<bool> isOwnStateDirectory(const std::filesystem::path& dir) {
    const auto ownSid = currentUserSID();
    if (!ownSid) {
        return std::unexpected(ownSid.error());
    }
    return isOwnStateDirectory(dir, *ownSid);
}

Status moveAsideAndRemake(const std::filesystem::path& dir) {
    // Renaming moves the folder with everything in it, and every handle opened in it keeps
    // naming what was moved; the service then starts from an empty folder that nobody else
    // has ever been able to open. A link or junction moves as itself.
    if (!MoveFileExW(dir.c_str(), foreignNameFor(dir).c_str(), 0)) {
        return fail("moving aside " + pathText(dir), systemError(GetLastError()));
    }
    return createPrivateDirectories(dir);
}

Status makeStateDirectory(const std::filesystem::path& dir) {
    if (GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return createPrivateDirectories(dir);
    }
    const auto ownSid = currentUserSID();
    if (!ownSid) {
        return std::unexpected(ownSid.error());
    }
    auto own = isOwnStateDirectory(dir, *ownSid);
    if (!own) {
        return fail("checking " + pathText(dir), own.error());
    }
    if (*own || !keepsFolderSecurity(dir, *ownSid)) {
        // Where no folder keeps its security, moving one aside would keep nobody out and
        // would only lose the service's log of earlier runs.
        return createPrivateDirectories(dir);
    }
    return moveAsideAndRemake(dir);
}

}  // namespace zemora::platform
