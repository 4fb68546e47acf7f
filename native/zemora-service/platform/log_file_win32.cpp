#include <windows.h>

#include <mutex>

#include "log_file.h"
#include "system_error_win32.h"
#include "win32-support/unique_handle_win32.h"

namespace zemora::platform {

Status appendToPrivateFile(const std::filesystem::path& file, std::string_view bytes) {
    // Windows appends each write through an append-only handle atomically, but emulations of
    // it that place the write at an end-of-file read just before can lose lines to a
    // concurrent writer; the service's writers are all in this process, so one lock keeps
    // every line whole everywhere.
    static std::mutex appendLock;
    const std::lock_guard<std::mutex> serialised(appendLock);
    // With append access only, every write goes to the end of the file in one step, so lines
    // from concurrent writers never interleave. A new file takes the state directory's
    // inherited DACL.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused: a link planted
    // in the file's place must not carry the service's writes elsewhere.
    win32::UniqueHandle handle(
        CreateFileW(file.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        return failWithLastError();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        return failWithLastError();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return fail("the log file is a link");
    }
    DWORD written = 0;
    if (!WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
        return failWithLastError();
    }
    if (written != bytes.size()) {
        return fail("short write");
    }
    return {};
}

}  // namespace zemora::platform
