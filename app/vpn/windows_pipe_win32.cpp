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

// Closes the handle on every path out of the exchange.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : _handle(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept
        : _handle(std::exchange(other._handle, INVALID_HANDLE_VALUE)) {}
    OwnedHandle& operator=(OwnedHandle&&) = delete;
    ~OwnedHandle() {
        if (valid()) {
            CloseHandle(_handle);
        }
    }
    HANDLE get() const { return _handle; }
    bool valid() const { return _handle != nullptr && _handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE _handle;
};

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

// The name as a NUL-terminated UTF-16 string for the wide calls.
std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

HANDLE openPipe(const std::wstring& name) {
    // No sharing, no flags: a synchronous handle that is this exchange's alone.
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

OwnedHandle openChannel(const std::string& pipeName) {
    const std::wstring name = toWide(pipeName);
    OwnedHandle pipe(openPipe(name));
    if (pipe.valid()) {
        return pipe;
    }
    // Every later decision uses this first code, so a pipe that stays busy reports 231.
    const DWORD firstError = GetLastError();
    if (firstError == ERROR_PIPE_BUSY && WaitNamedPipeW(name.c_str(), kBusyWaitMs)) {
        OwnedHandle retried(openPipe(name));
        if (retried.valid()) {
            return retried;
        }
    }
    if (firstError == ERROR_FILE_NOT_FOUND) {
        throw serviceNotRunning();
    }
    throw serviceUnreachable(firstError);
}

// The owner of the pipe object, read through the client's own handle. An unelevated client
// cannot open a LocalSystem service's process or token, but it can always read the owner of
// an object it has opened; and an ordinary user cannot create an object owned by LocalSystem
// or by the Administrators group. Zero when the owner is one of `owners` (SIDs separated by
// ';'), otherwise the code to report; an owner that cannot be read is refused.
DWORD checkPipeOwner(HANDLE pipe, const std::string& owners) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    const DWORD read = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &rawDescriptor);
    if (read != ERROR_SUCCESS) {
        return read;
    }
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(rawDescriptor);
    if (owner == nullptr) {
        return ERROR_ACCESS_DENIED;
    }
    std::string_view rest = owners;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string accepted(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        PSID rawAccepted = nullptr;
        if (accepted.empty() || !ConvertStringSidToSidW(toWide(accepted).c_str(), &rawAccepted)) {
            continue;
        }
        const std::unique_ptr<void, LocalFreeDeleter> acceptedSid(rawAccepted);
        if (EqualSid(owner, acceptedSid.get())) {
            return ERROR_SUCCESS;
        }
    }
    return ERROR_ACCESS_DENIED;
}

void writeLine(HANDLE pipe, std::string_view request) {
    std::string line;
    line.reserve(request.size() + 1);
    line.append(request);
    line.push_back('\n');
    // A synchronous write to a byte-mode pipe returns once all of it is written, so this is
    // one call; the loop only splits what would not fit a DWORD.
    std::string_view rest = line;
    while (!rest.empty()) {
        const auto size = static_cast<DWORD>(std::min<std::size_t>(rest.size(), MAXDWORD));
        DWORD written = 0;
        if (!WriteFile(pipe, rest.data(), size, &written, nullptr)) {
            throw writingFailed(GetLastError());
        }
        if (written == 0) {
            return;  // what the service makes of a short line shows in its reply
        }
        rest.remove_prefix(written);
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
    const OwnedHandle pipe = openChannel(pipeName);
    if (const DWORD refused = checkPipeOwner(pipe.get(), serviceAccount);
        refused != ERROR_SUCCESS) {
        throw serviceUnreachable(refused);
    }
    writeLine(pipe.get(), request);
    return readReply(pipe.get());
}

}  // namespace zemora
