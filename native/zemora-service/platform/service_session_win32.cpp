// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <optional>
#include <string>

#include "service_session.h"
#include "system_error_win32.h"
#include "win32-support/unique_handle_win32.h"

namespace zemora::platform {

namespace {

struct ProcessEntry {
    DWORD parentPid = 0;
    std::wstring imageName;
};

Result<std::optional<ProcessEntry>> findProcess(HANDLE snapshot, DWORD pid) {
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot, &entry)) {
        return failWithLastError();
    }
    do {
        if (entry.th32ProcessID == pid) {
            return ProcessEntry{entry.th32ParentProcessID, entry.szExeFile};
        }
    } while (Process32NextW(snapshot, &entry));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        return failWithCode(error);
    }
    return std::nullopt;
}

bool isServiceControlManagerImage(const std::wstring& imageName) {
    // The snapshot gives the image's file name; compare its last element only.
    const std::size_t slash = imageName.find_last_of(L"\\/");
    const std::wstring fileName =
        slash == std::wstring::npos ? imageName : imageName.substr(slash + 1);
    return CompareStringOrdinal(fileName.c_str(), -1, L"services.exe", -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

Result<bool> startedByServiceManager() {
    // The service control manager starts every service process itself, and it starts
    // nothing else: a console, a scheduled task or a remote shell is never its child.
    win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return failWithLastError();
    }
    const DWORD ownPid = GetCurrentProcessId();
    auto self = findProcess(snapshot.get(), ownPid);
    if (!self) {
        return std::unexpected(self.error());
    }
    if (!*self) {
        return fail("the process list does not hold this process");
    }
    auto parent = findProcess(snapshot.get(), (*self)->parentPid);
    if (!parent) {
        return std::unexpected(parent.error());
    }
    if (!parent->has_value() || !isServiceControlManagerImage((*parent)->imageName)) {
        return false;
    }
    // Services also run in the manager's own session: session 0 on Windows, where no user
    // logs on (an implementation with a single session, such as Wine, has them share it).
    DWORD ownSession = 0;
    if (!ProcessIdToSessionId(ownPid, &ownSession)) {
        return failWithLastError();
    }
    DWORD managerSession = 0;
    if (!ProcessIdToSessionId((*self)->parentPid, &managerSession)) {
        return failWithLastError();
    }
    return ownSession == managerSession;
}

}  // namespace zemora::platform
