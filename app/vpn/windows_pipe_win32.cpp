// The pipe client over the service's named pipe on Windows: a synchronous handle, one request
// line written, the reply read in 8 KiB chunks until a line feed.

#include <windows.h>
// After windows.h, whose declarations it needs.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "win32-support/unique_handle_win32.h"
#include "win32-support/wide_text_win32.h"
#include "windows_pipe.h"
#include "windows_pipe_failures.h"

namespace zemora {

namespace {

constexpr const char* kDefaultPipeName = R"(\\.\pipe\zemora-vpn)";
// LocalSystem, which the service runs as, and BUILTIN\Administrators, which owns the objects
// of an elevated administrator's processes (the debug host run from an elevated prompt).
constexpr const char* kServiceOwners = "S-1-5-18;S-1-5-32-544";
constexpr DWORD kReadChunk = 8192;
// How long a client waits for a pipe instance when all of them are busy.
constexpr DWORD kBusyWaitMs = 3000;

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

HANDLE openPipe(const std::wstring& name) {
    // No sharing, no flags: a synchronous handle that is this exchange's alone.
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

win32::UniqueHandle openChannel(const std::string& pipeName) {
    const std::wstring name = win32::toWide(pipeName);
    win32::UniqueHandle pipe(openPipe(name));
    if (pipe.valid()) {
        return pipe;
    }
    // Every later decision uses this first code, so a pipe that stays busy reports 231.
    const DWORD firstError = GetLastError();
    if (firstError == ERROR_PIPE_BUSY && WaitNamedPipeW(name.c_str(), kBusyWaitMs)) {
        win32::UniqueHandle retried(openPipe(name));
        if (retried.valid()) {
            return retried;
        }
    }
    if (firstError == ERROR_FILE_NOT_FOUND) {
        throw serviceNotRunning();
    }
    throw serviceUnreachable(firstError);
}

// Whether sid is one of `accounts` (SIDs separated by ';').
bool isOneOf(PSID sid, const std::string& accounts) {
    std::string_view rest = accounts;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string accepted(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        PSID rawAccepted = nullptr;
        if (accepted.empty() ||
            !ConvertStringSidToSidW(win32::toWide(accepted).c_str(), &rawAccepted)) {
            continue;
        }
        const std::unique_ptr<void, LocalFreeDeleter> acceptedSid(rawAccepted);
        if (EqualSid(sid, acceptedSid.get())) {
            return true;
        }
    }
    return false;
}

// The owner of the pipe object, read through the client's own handle. An unelevated client
// cannot open a LocalSystem service's process or token, but it can always read the owner of
// an object it has opened; and an ordinary user cannot create an object owned by LocalSystem
// or by the Administrators group.
bool ownerIsOneOf(HANDLE pipe, const std::string& accounts) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &rawDescriptor) != ERROR_SUCCESS) {
        return false;
    }
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(rawDescriptor);
    return owner != nullptr && isOneOf(owner, accounts);
}

// The user of the process that holds the pipe's server end. Zero when it is one of
// `accounts`, otherwise the code to report. Readable when the client may open the server's
// token (an elevated client, or a server of the client's own account); some systems record
// no owner on pipes, and there this is the only proof of the server's identity.
DWORD checkServerProcessUser(HANDLE pipe, const std::string& accounts) {
    ULONG serverPid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &serverPid)) {
        return GetLastError();
    }
    const win32::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverPid));
    if (!process.valid()) {
        return GetLastError();
    }
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &rawToken)) {
        return GetLastError();
    }
    const win32::UniqueHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return GetLastError();
    }
    // TOKEN_USER holds pointers; new[] of a pointer-sized type keeps them aligned.
    auto buffer = std::make_unique<std::uintptr_t[]>(size / sizeof(std::uintptr_t) + 1);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) {
        return GetLastError();
    }
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.get());
    return isOneOf(user->User.Sid, accounts) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Zero when the pipe's server is one of `accounts`, proven by the pipe's owner or by the
// server process's user; otherwise the code to report.
DWORD checkServer(HANDLE pipe, const std::string& accounts) {
    if (ownerIsOneOf(pipe, accounts)) {
        return ERROR_SUCCESS;
    }
    return checkServerProcessUser(pipe, accounts);
}

// A synchronous write to a byte-mode pipe returns once all of it is written, so this is one
// call; the loop only splits what would not fit a DWORD. False when the pipe took nothing.
bool writeAll(HANDLE pipe, std::string_view rest) {
    while (!rest.empty()) {
        const auto size = static_cast<DWORD>(std::min<std::size_t>(rest.size(), MAXDWORD));
        DWORD written = 0;
        if (!WriteFile(pipe, rest.data(), size, &written, nullptr)) {
            throw writingFailed(GetLastError());
        }
        if (written == 0) {
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}

// The request, then its line end: written apart rather than copied together, since a start
// request may be megabytes.
void writeLine(HANDLE pipe, std::string_view request) {
    // A short write leaves the line unended: what the service makes of it shows in its reply.
    if (writeAll(pipe, request)) {
        writeAll(pipe, "\n");
    }
}

std::string readReply(HANDLE pipe) {
    std::string reply;
    std::array<char, kReadChunk> chunk{};
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(pipe, chunk.data(), kReadChunk, &got, nullptr)) {
            throw connectionClosed(GetLastError());
        }
        if (got == 0) {
            throw connectionClosed();
        }
        reply.append(chunk.data(), got);
        if (std::memchr(chunk.data(), '\n', got) != nullptr) {
            return reply;
        }
    }
}

}  // namespace

std::string defaultServicePipeName() {
    return kDefaultPipeName;
}

std::string defaultServiceAccount() {
    return kServiceOwners;
}

std::string rpcSync(const std::string& pipeName, std::string_view request,
                    const std::string& serviceAccount) {
    const win32::UniqueHandle pipe = openChannel(pipeName);
    if (const DWORD refused = checkServer(pipe.get(), serviceAccount); refused != ERROR_SUCCESS) {
        throw serviceUnreachable(refused);
    }
    writeLine(pipe.get(), request);
    return readReply(pipe.get());
}

}  // namespace zemora
