// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "state_dir_sddl_win32.h"
#include "system_error_win32.h"
#include "win32-support/unique_handle_win32.h"

namespace zemora::platform {

namespace {

// Paths beyond MAX_PATH are allowed on Windows 10 when long paths are enabled; the
// system's own limit for a path is 32767 characters.
constexpr DWORD kLongestPath = 32768;

Result<std::wstring> moduleFileName() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            return failWithLastError();
        }
        // A path that filled the buffer exactly may have been cut.
        if (length < size) {
            buffer.resize(length);
            return buffer;
        }
        if (size >= kLongestPath) {
            return failWithCode(ERROR_INSUFFICIENT_BUFFER);
        }
        buffer.resize(static_cast<std::size_t>(size) * 2);
    }
}

// GetFinalPathNameByHandleW answers in the \\?\ form; ordinary drive and share paths are
// given back the way users and the other Win32 calls write them.
std::wstring withoutVerbatimPrefix(std::wstring path) {
    const std::wstring verbatim = LR"(\\?\)";
    const std::wstring verbatimShare = LR"(\\?\UNC\)";
    if (path.starts_with(verbatimShare)) {
        return LR"(\\)" + path.substr(verbatimShare.size());
    }
    const bool drivePath = path.size() >= verbatim.size() + 3 && path.starts_with(verbatim) &&
                           path[verbatim.size() + 1] == L':' && path[verbatim.size() + 2] == L'\\';
    if (drivePath) {
        return path.substr(verbatim.size());
    }
    return path;
}

Result<std::wstring> finalPathName(const std::wstring& path) {
    win32::UniqueHandle file(CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        return failWithLastError();
    }
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer.data(), size,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return failWithLastError();
        }
        // Too small a buffer is answered with the size needed, terminator included.
        if (length < size) {
            buffer.resize(length);
            return withoutVerbatimPrefix(std::move(buffer));
        }
        buffer.resize(length);
    }
}

bool isDirectory(const std::filesystem::path& dir) {
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return failWithLastError();
        }
        bytes.remove_prefix(written);
    }
    return {};
}

// A name beside target for the new content, unique within this process and, through the
// process id, among processes.
std::filesystem::path scratchNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path scratch = target;
    scratch += L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(counter.fetch_add(1));
    return scratch;
}

}  // namespace

Result<std::filesystem::path> executablePath() {
    auto own = moduleFileName();
    if (!own) {
        return fail("locating own executable", own.error());
    }
    auto resolved = finalPathName(*own);
    if (!resolved) {
        return fail("resolving own executable", resolved.error());
    }
    return std::filesystem::path(*resolved);
}

std::string tunnelProgramName() {
    return "sing-box.exe";
}

Result<std::filesystem::path> stateDirPath() {
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(value.size());
        const DWORD length = GetEnvironmentVariableW(L"ProgramData", value.data(), size);
        if (length == 0) {
            return fail("ProgramData is not set");
        }
        // Too small a buffer is answered with the size needed, terminator included.
        if (length < size) {
            value.resize(length);
            break;
        }
        value.resize(length);
    }
    return std::filesystem::path(value) / L"Zemora";
}

namespace {

// Creates dir and its missing parents, dir itself with the given security (nullptr: what it
// inherits).
Status createDirectories(const std::filesystem::path& dir, SECURITY_ATTRIBUTES* attributes);

Status createParentDirectories(const std::filesystem::path& dir) {
    return createDirectories(dir, nullptr);
}

Status createDirectories(const std::filesystem::path& dir, SECURITY_ATTRIBUTES* attributes) {
    if (CreateDirectoryW(dir.c_str(), attributes)) {
        return {};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && isDirectory(dir)) {
        return {};
    }
    const std::filesystem::path parent = dir.parent_path();
    if (error != ERROR_PATH_NOT_FOUND || parent.empty() || parent == dir) {
        return failWithCode(error);
    }
    if (auto made = createParentDirectories(parent); !made) {
        return made;
    }
    if (!CreateDirectoryW(dir.c_str(), attributes)) {
        const DWORD again = GetLastError();
        if (again == ERROR_ALREADY_EXISTS && isDirectory(dir)) {
            return {};
        }
        return failWithCode(again);
    }
    return {};
}

}  // namespace

Status createPrivateDirectories(const std::filesystem::path& dir) {
    // The directory is born with its protected DACL: there is no moment in which it carries
    // the rights inherited from %ProgramData%, which let every user create files in it.
    PSECURITY_DESCRIPTOR parsed = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kStateDirSddl, SDDL_REVISION_1,
                                                              &parsed, nullptr)) {
        return failWithLastError();
    }
    const std::unique_ptr<void, decltype(&LocalFree)> descriptor(parsed, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), parsed, FALSE};
    return createDirectories(dir, &attributes);
}

Status writePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                        std::optional<std::uint32_t>) {
    // The content goes into a new file that then takes the place of the old one. Truncating
    // in place would keep the old file's own DACL and any handle opened on it before, so a
    // file that someone planted ahead of the service could be read through them.
    const std::filesystem::path scratch = scratchNameFor(path);
    win32::UniqueHandle file(CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return failWithLastError();
    }
    auto written = writeAll(file.get(), bytes);
    file.reset();
    if (written && !MoveFileExW(scratch.c_str(), path.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = failWithLastError();
    }
    if (!written) {
        DeleteFileW(scratch.c_str());
    }
    return written;
}

}  // namespace zemora::platform
