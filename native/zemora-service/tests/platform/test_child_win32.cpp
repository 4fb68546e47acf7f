// A small program for the child-process and file tests to start. The first argument picks
// what it does:
//   echo-args ARG...   prints each further argument on a line of its own, then exits 0
//   lines              prints "out line" on stdout and "err line" on stderr, then waits
//   pid                prints its own process id, then waits
//   grandchild         starts itself in "pid" mode with the same output streams (the started
//                      process prints its id), says "started the grandchild" on stderr and
//                      waits; or says "cannot start the grandchild" and exits 1
//   stdin              prints how many bytes standard input gave before it ended, exits 0
//   window             prints whether it has a console window, exits 0
//   flood              writes to stdout until a write fails, then exits 3
//   own-path           prints executablePath() of the platform layer, exits 0
// "waits" means it sleeps until it is killed.

// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/files.h"

namespace {

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                 nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), static_cast<int>(out.size()),
                        nullptr, nullptr);
    return out;
}

bool writeTo(DWORD stream, const std::string& text) {
    DWORD written = 0;
    return WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) != 0 &&
           written == text.size();
}

[[noreturn]] void waitUntilKilled() {
    for (;;) {
        Sleep(INFINITE);
    }
}

// The arguments as the system's own parser reads them, in UTF-16, unlike main()'s argv,
// which the C runtime converts to the ANSI code page.
std::vector<std::wstring> arguments() {
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(parsed, parsed + count);
    LocalFree(parsed);
    return args;
}

}  // namespace

int main() {
    const auto args = arguments();
    const std::wstring mode = args.size() > 1 ? args[1] : L"";
    if (mode == L"echo-args") {
        for (std::size_t i = 2; i < args.size(); ++i) {
            writeTo(STD_OUTPUT_HANDLE, "[" + utf8(args[i]) + "]\n");
        }
        return 0;
    }
    if (mode == L"lines") {
        writeTo(STD_OUTPUT_HANDLE, "out line\n");
        writeTo(STD_ERROR_HANDLE, "err line\n");
        waitUntilKilled();
    }
    if (mode == L"pid") {
        writeTo(STD_OUTPUT_HANDLE, std::to_string(GetCurrentProcessId()) + "\n");
        waitUntilKilled();
    }
    if (mode == L"grandchild") {
        std::wstring commandLine = L"\"" + args[0] + L"\" pid";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &startup, &info)) {
            writeTo(STD_ERROR_HANDLE, "cannot start the grandchild\n");
            return 1;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        writeTo(STD_ERROR_HANDLE, "started the grandchild\n");
        waitUntilKilled();
    }
    if (mode == L"stdin") {
        char buffer[256];
        DWORD got = 0;
        std::size_t total = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
               got > 0) {
            total += got;
        }
        writeTo(STD_OUTPUT_HANDLE, "stdin gave " + std::to_string(total) + " bytes\n");
        return 0;
    }
    if (mode == L"window") {
        writeTo(STD_OUTPUT_HANDLE,
                GetConsoleWindow() == nullptr ? "no window\n" : "a console window\n");
        return 0;
    }
    if (mode == L"flood") {
        const std::string block(4096, 'x');
        while (writeTo(STD_OUTPUT_HANDLE, block)) {
        }
        return 3;
    }
    if (mode == L"own-path") {
        const auto path = zemora::platform::executablePath();
        writeTo(STD_OUTPUT_HANDLE, path ? utf8(path->native()) + "\n" : path.error().text + "\n");
        return path ? 0 : 1;
    }
    writeTo(STD_ERROR_HANDLE, "unknown mode\n");
    return 2;
}
