#include <windows.h>

#include <string>
#include <system_error>

#include "state/installer_file_pin.h"

namespace {

[[noreturn]] void fail(DWORD error, const std::string& what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

}  // namespace

struct InstallerFilePin::OpenFile {
    explicit OpenFile(HANDLE file) : handle(file) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::CloseHandle(handle); }

    const HANDLE handle;
};

InstallerFilePin::InstallerFilePin(const std::filesystem::path& path) {
    // Read sharing only: until this handle is closed nobody may open the file for writing or
    // deleting, which also keeps it from being renamed or replaced. Starting it as a program
    // asks only for read and execute access, which read sharing allows.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so that a link
    // is seen and refused below.
    HANDLE file = ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail(::GetLastError(), "opening the installer " + path.string());
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        fail(error, "reading the installer's attributes");
    }
    if ((information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        ::CloseHandle(file);
        fail(ERROR_ACCESS_DENIED, "the installer " + path.string() + " is not a plain file");
    }
    file_ = std::make_unique<OpenFile>(file);
}

InstallerFilePin::~InstallerFilePin() = default;

std::size_t InstallerFilePin::read(std::span<char> buffer) {
    // ReadFile takes at most a DWORD's worth at a time.
    const DWORD wanted =
        buffer.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(buffer.size());
    DWORD count = 0;
    if (!::ReadFile(file_->handle, buffer.data(), wanted, &count, nullptr)) {
        fail(::GetLastError(), "reading the installer");
    }
    return count;
}

void InstallerFilePin::makeExecutableForOwner() {}
