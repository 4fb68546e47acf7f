/*
 * Runs both ends of a named pipe for the tests. The listener creates its single pipe instance in
 * the constructor, so a client can open it before accept() is called. That one handle serves first
 * for listening and then for the exchange: accept() passes it to the connection, which flushes and
 * closes it. Setup failures throw with the system's error number, while read and write report
 * theirs through the return value.
 */
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "channel_listener.h"

namespace zemora::test {

namespace {

std::wstring toWide(const std::string& text) {
    // The first call only measures. Because the length is passed explicitly, no terminator is
    // counted: "ab" gives 2, and the wstring adds its own zero for c_str(). Empty text gives an
    // empty string.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::runtime_error systemFailure(const std::string& what) {
    return std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

class PipeConnection final : public ChannelConnection {
public:
    explicit PipeConnection(HANDLE pipe) : pipe_(pipe) {}
    ~PipeConnection() override {
        // Let the client read what was written before the pipe goes away; returns early
        // when the client has closed its end.
        FlushFileBuffers(pipe_);
        CloseHandle(pipe_);
    }

    std::size_t read(std::span<char> buffer) override {
        DWORD got = 0;
        // A client that closed its end makes ReadFile fail rather than succeed with no data, so
        // the failure branch is also the normal end of the stream.
        if (!ReadFile(pipe_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return 0;
        }
        return got;
    }

    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            // A successful write of zero bytes also counts as failure; otherwise bytes would never
            // shrink and the loop would not end.
            DWORD written = 0;
            if (!WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr) ||
                written == 0) {
                return false;
            }
            bytes.remove_prefix(written);
        }
        return true;
    }

private:
    HANDLE pipe_;
};

class PipeListener final : public ChannelListener {
public:
    explicit PipeListener(const std::string& name) {
        // One instance, created exclusively: a name that is already served is a test fault.
        pipe_ = CreateNamedPipeW(
            toWide(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
            65536, 0, nullptr);
        if (pipe_ == INVALID_HANDLE_VALUE) {
            throw systemFailure("creating pipe " + name);
        }
    }

    ~PipeListener() override {
        if (pipe_ != INVALID_HANDLE_VALUE) {
            CloseHandle(pipe_);
        }
    }

    std::unique_ptr<ChannelConnection> accept() override {
        // A client that connected before this call shows as ERROR_PIPE_CONNECTED, one that
        // has already closed again as ERROR_NO_DATA; both are connections to hand out.
        if (!ConnectNamedPipe(pipe_, nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_PIPE_CONNECTED && error != ERROR_NO_DATA) {
                throw systemFailure("ConnectNamedPipe");
            }
        }
        // Ownership moves to the connection. Clearing pipe_ keeps the listener's destructor from
        // closing the same handle again, and it means a listener can accept only once.
        HANDLE pipe = pipe_;
        pipe_ = INVALID_HANDLE_VALUE;
        return std::make_unique<PipeConnection>(pipe);
    }

private:
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

}  // namespace

ChannelName::ChannelName() {
    // The process id separates test processes running at the same time, the counter separates
    // names within one: process 812 gets names ending in 812-0, then 812-1.
    static std::atomic<unsigned> counter{0};
    name_ = R"(\\.\pipe\zemora-pipe-test-)" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter.fetch_add(1));
}

ChannelName::~ChannelName() = default;

std::unique_ptr<ChannelListener> ChannelListener::listen(const std::string& name) {
    return std::make_unique<PipeListener>(name);
}

void knockOn(const std::string& name) {
    // The handle can be closed straight away, since accept() also takes a client that has already
    // gone.
    const HANDLE pipe = CreateFileW(toWide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
        CloseHandle(pipe);
    }
}

std::string currentAccount() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        throw systemFailure("OpenProcessToken");
    }
    DWORD size = 0;
    // This call is expected to fail: without a buffer it only stores the needed byte count in
    // size.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // Elements of uintptr_t align the buffer for the pointer inside TOKEN_USER, and the extra one
    // covers the division's remainder: on 64-bit, 44 bytes give 5 + 1 elements, or 48 bytes.
    auto buffer = std::make_unique<std::uintptr_t[]>(size / sizeof(std::uintptr_t) + 1);
    const BOOL read = GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
    CloseHandle(token);
    if (!read) {
        throw systemFailure("GetTokenInformation");
    }
    wchar_t* text = nullptr;
    // User.Sid points into buffer, which must therefore live until the conversion is done. The
    // resulting text is allocated by the system and has to be released with LocalFree.
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) {
        throw systemFailure("ConvertSidToStringSidW");
    }
    std::string sid;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        sid.push_back(static_cast<char>(*c));  // SID strings are ASCII
    }
    LocalFree(text);
    return sid;
}

std::string anotherAccount() {
    // NetworkService: a built-in account that test processes never run as.
    return "S-1-5-20";
}

unsigned long accessDeniedCode() {
    return ERROR_ACCESS_DENIED;
}

std::string closedWithoutAnswerText() {
    // ERROR_BROKEN_PIPE is 109, so the text ends in "(error 109).".
    return "The service closed the connection (error " + std::to_string(ERROR_BROKEN_PIPE) + ").";
}

}  // namespace zemora::test
