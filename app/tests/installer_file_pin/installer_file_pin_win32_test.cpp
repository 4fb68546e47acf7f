// The installer pin on Windows: while it lives, nobody can write, rename, replace or delete
// the file, yet it can still be read and started as a program.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "installer_file_pin_fixture.h"
#include "state/installer_file_pin.h"

namespace {

// Shares reading, writing and deletion, so this open puts no limits of its own on other handles; a
// sharing violation then comes from the handle that already holds the file.
HANDLE openWith(const std::filesystem::path& path, DWORD access) {
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::filesystem::path thisProgram() {
    // Room for the longest extended-length Windows path, 32767 characters and the terminator. The
    // returned length leaves the terminator out, so the resize cuts to the bare path.
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

TEST_F(InstallerFilePinTest, PinnedFileCannotBeWrittenRenamedOrDeleted) {
    const auto path = write("zemora-update-42.exe", "MZ installer");
    {
        InstallerFilePin pin(path);

        HANDLE writer = openWith(path, GENERIC_WRITE);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        // This code tells a refusal by another open handle from a missing file or missing rights.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (writer != INVALID_HANDLE_VALUE) {
            ::CloseHandle(writer);
        }
        EXPECT_FALSE(::DeleteFileW(path.c_str()));
        // Nothing of this name exists yet, so the move cannot fail merely because its target is
        // taken.
        const auto moved = folder() / "moved.exe";
        EXPECT_FALSE(::MoveFileExW(path.c_str(), moved.c_str(), 0));
        const auto replacement = write("replacement.exe", "MZ other");
        // The flag permits overwriting, so an existing target alone is no reason for the failure
        // expected here.
        EXPECT_FALSE(::MoveFileExW(replacement.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    }

    // Released, the file is the user's to remove again.
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

TEST_F(InstallerFilePinTest, PinnedFileCanBeReadByOthers) {
    const auto path = write("zemora-update-42.exe", "MZ installer");
    InstallerFilePin pin(path);

    // Deletion is not shared, so this open would also fail if the pin's handle had asked for
    // delete access.
    HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
    if (reader != INVALID_HANDLE_VALUE) {
        ::CloseHandle(reader);
    }
}

TEST_F(InstallerFilePinTest, PinnedProgramCanBeStarted) {
    // A copy of this test program stands in for the installer.
    const auto path = folder() / "zemora-update-42.exe";
    std::filesystem::copy_file(thisProgram(), path);
    InstallerFilePin pin(path);

    // CreateProcessW may write into the command line, hence a string of its own. The quotes hold a
    // path with spaces together, and the flag makes the copy list its tests and exit with 0
    // instead of running them.
    std::wstring commandLine = L"\"" + path.wstring() + L"\" --gtest_list_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);

    ASSERT_TRUE(started) << ::GetLastError();
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a failure, so a query that fails cannot pass the check below; a copy still running
    // after the wait reports STILL_ACTIVE, which is not 0 either.
    DWORD exitCode = 1;
    EXPECT_TRUE(::GetExitCodeProcess(process.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

}  // namespace
