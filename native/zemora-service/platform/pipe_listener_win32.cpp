// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "pipe_listener.h"
#include "system_error_win32.h"
#include "win32-support/unique_handle_win32.h"
#include "win32-support/wide_text_win32.h"

namespace zemora::platform {

namespace {

// Generic all for LocalSystem and the Administrators, read and write for the one user;
// protected, so nothing is inherited. Everyone else is refused when opening the pipe.
constexpr char kPipeSddlTemplate[] = "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;%s)";
constexpr DWORD kBufferSize = 65536;

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

// The SID is pasted into SDDL text, so anything but a plain SID string ("S-1-5-21-…")
// could add entries of its own, for instance ")(A;;GA;;;WD" granting everyone.
bool isPlainSidString(const std::string& sid) {
    if (sid.size() < 4 || !sid.starts_with("S-")) {
        return false;
    }
    for (const char c : sid.substr(2)) {
        if ((c < '0' || c > '9') && c != '-') {
            return false;
        }
    }
    PSID parsed = nullptr;
    if (!ConvertStringSidToSidW(win32::toWide(sid).c_str(), &parsed)) {
        return false;
    }
    LocalFree(parsed);
    return true;
}

Result<SecurityDescriptor> pipeSecurityFor(const std::string& allowedUser) {
    if (!isPlainSidString(allowedUser)) {
        return fail("not a user SID: \"" + allowedUser + "\"");
    }
    std::vector<char> sddl(sizeof kPipeSddlTemplate + allowedUser.size());
    std::snprintf(sddl.data(), sddl.size(), kPipeSddlTemplate, allowedUser.c_str());
    PSECURITY_DESCRIPTOR parsed = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(win32::toWide(sddl.data()).c_str(),
                                                              SDDL_REVISION_1, &parsed, nullptr)) {
        return failWithLastError();
    }
    return SecurityDescriptor(parsed);
}

Result<win32::UniqueHandle> makeEvent() {
    win32::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) {
        return failWithLastError();
    }
    return event;
}

// One overlapped operation on a handle at a time, waited for to its end. The handle is
// overlapped so that ConnectNamedPipe can be abandoned on close(); reads and writes wait
// on their own event, so one connection's wait never holds up another connection.
class OverlappedCall {
public:
    explicit OverlappedCall(HANDLE event) { overlapped_.hEvent = event; }
    OVERLAPPED* get() { return &overlapped_; }

    // Completes a call that returned FALSE: waits when it is pending, for at most limit
    // milliseconds (then the call is cancelled and fails with WAIT_TIMEOUT) or until cancel
    // is set (then it fails with ERROR_OPERATION_ABORTED). Returns the number of bytes moved
    // or the call's own error code.
    std::expected<DWORD, DWORD> finish(HANDLE handle, HANDLE cancel, DWORD limit = INFINITE) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) {
            return std::unexpected(error);
        }
        const std::array<HANDLE, 2> events{overlapped_.hEvent, cancel};
        const DWORD woke =
            WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, limit);
        DWORD moved = 0;
        if (woke != WAIT_OBJECT_0) {
            const DWORD cause = woke == WAIT_TIMEOUT ? static_cast<DWORD>(WAIT_TIMEOUT)
                                : woke == WAIT_OBJECT_0 + 1
                                    ? static_cast<DWORD>(ERROR_OPERATION_ABORTED)
                                    : GetLastError();
            // The call must be over before the OVERLAPPED goes away; it may still have
            // completed in the meantime, and then its bytes count.
            CancelIoEx(handle, &overlapped_);
            if (GetOverlappedResult(handle, &overlapped_, &moved, TRUE)) {
                return moved;
            }
            return std::unexpected(cause);
        }
        if (!GetOverlappedResult(handle, &overlapped_, &moved, TRUE)) {
            return std::unexpected(GetLastError());
        }
        return moved;
    }

private:
    OVERLAPPED overlapped_{};
};

class NamedPipeConnection final : public PipeConnection {
public:
    NamedPipeConnection(win32::UniqueHandle pipe, win32::UniqueHandle readEvent,
                        win32::UniqueHandle writeEvent, win32::UniqueHandle cancelEvent)
        : pipe_(std::move(pipe)),
          readEvent_(std::move(readEvent)),
          writeEvent_(std::move(writeEvent)),
          cancelEvent_(std::move(cancelEvent)) {}

    // Closing without DisconnectNamedPipe leaves the last reply readable by the client.
    ~NamedPipeConnection() override = default;

    Result<std::size_t> read(std::span<char> buffer) override { return readFor(buffer, INFINITE); }

    Result<std::size_t> readWithin(std::span<char> buffer,
                                   std::chrono::milliseconds limit) override {
        const auto clamped = std::clamp<long long>(limit.count(), 0, INFINITE - 1);
        return readFor(buffer, static_cast<DWORD>(clamped));
    }

    Status writeAll(std::string_view data) override {
        while (!data.empty()) {
            if (cancelled()) {
                return failWithCode(ERROR_OPERATION_ABORTED);
            }
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), kBufferSize));
            OverlappedCall call(writeEvent_.get());
            DWORD written = 0;
            std::expected<DWORD, DWORD> result = 0;
            if (WriteFile(pipe_.get(), data.data(), chunk, &written, call.get())) {
                result = written;
            } else {
                result = call.finish(pipe_.get(), cancelEvent_.get());
            }
            if (!result) {
                return failWithCode(result.error());
            }
            data.remove_prefix(*result);
        }
        return {};
    }

    // The event stays set: a read or write that begins later sees it before it waits.
    void cancel() override { SetEvent(cancelEvent_.get()); }

private:
    bool cancelled() const { return WaitForSingleObject(cancelEvent_.get(), 0) == WAIT_OBJECT_0; }

    Result<std::size_t> readFor(std::span<char> buffer, DWORD limit) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), kBufferSize));
        for (;;) {
            if (cancelled()) {
                return failWithCode(ERROR_OPERATION_ABORTED);
            }
            OverlappedCall call(readEvent_.get());
            DWORD got = 0;
            std::expected<DWORD, DWORD> result = 0;
            if (ReadFile(pipe_.get(), buffer.data(), want, &got, call.get())) {
                // Done at once; the event is set too, but the count is already known.
                result = got;
            } else {
                result = call.finish(pipe_.get(), cancelEvent_.get(), limit);
            }
            if (!result) {
                if ((result.error() == ERROR_BROKEN_PIPE ||
                     result.error() == ERROR_PIPE_NOT_CONNECTED) &&
                    !cancelled()) {
                    return 0;
                }
                return failWithCode(result.error());
            }
            // A client's empty write arrives as an empty read; only a closed end means 0.
            if (*result > 0 || want == 0) {
                return static_cast<std::size_t>(*result);
            }
        }
    }

    win32::UniqueHandle pipe_;
    win32::UniqueHandle readEvent_;
    win32::UniqueHandle writeEvent_;
    // Manual-reset, set by cancel().
    win32::UniqueHandle cancelEvent_;
};

class NamedPipeListener final : public PipeListener {
public:
    NamedPipeListener(std::wstring name, SecurityDescriptor security,
                      win32::UniqueHandle firstInstance, win32::UniqueHandle connectEvent,
                      win32::UniqueHandle closeEvent)
        : name_(std::move(name)),
          security_(std::move(security)),
          waiting_(std::move(firstInstance)),
          connectEvent_(std::move(connectEvent)),
          closeEvent_(std::move(closeEvent)) {}

    ~NamedPipeListener() override { close(); }

    Result<std::unique_ptr<PipeConnection>> accept() override {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return closedError();
            }
            accepting_ = true;
        }
        auto accepted = acceptOnce();
        std::lock_guard lock(mutex_);
        accepting_ = false;
        if (closed_) {
            // close() left the waiting instance to this thread, which was still using it.
            waiting_.reset();
            if (accepted) {
                return closedError();
            }
        }
        return accepted;
    }

    void close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        SetEvent(closeEvent_.get());
        // With nobody waiting in accept() the name is released at once.
        if (!accepting_) {
            waiting_.reset();
        }
    }

    static Result<win32::UniqueHandle> createInstance(const std::wstring& name,
                                                      PSECURITY_DESCRIPTOR security, bool first) {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), security, FALSE};
        DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
        // The first instance must be new: if the name exists, another server holds it.
        if (first) {
            openMode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
        }
        const DWORD pipeMode =
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
        win32::UniqueHandle pipe(CreateNamedPipeW(name.c_str(), openMode, pipeMode,
                                                  PIPE_UNLIMITED_INSTANCES, kBufferSize,
                                                  kBufferSize, 0, &attributes));
        if (!pipe) {
            return failWithLastError();
        }
        return pipe;
    }

private:
    static std::unexpected<Error> closedError() { return fail("the pipe listener is closed"); }

    Result<std::unique_ptr<PipeConnection>> acceptOnce() {
        for (;;) {
            if (!waiting_) {
                auto instance = createInstance(name_, security_.get(), false);
                if (!instance) {
                    return std::unexpected(instance.error());
                }
                waiting_ = std::move(*instance);
            }
            auto connected = waitForClient();
            if (!connected) {
                return std::unexpected(connected.error());
            }
            if (*connected) {
                break;
            }
        }
        auto readEvent = makeEvent();
        auto writeEvent = makeEvent();
        auto cancelEvent = makeEvent();
        if (!readEvent || !writeEvent || !cancelEvent) {
            waiting_.reset();
            return std::unexpected(!readEvent    ? readEvent.error()
                                   : !writeEvent ? writeEvent.error()
                                                 : cancelEvent.error());
        }
        win32::UniqueHandle client = std::move(waiting_);
        // The next instance exists before this client is handed out, so a client that
        // comes now finds one and never sees the pipe as busy. If it cannot be made, the
        // next accept() tries again and reports it.
        if (auto next = createInstance(name_, security_.get(), false)) {
            waiting_ = std::move(*next);
        }
        return std::make_unique<NamedPipeConnection>(std::move(client), std::move(*readEvent),
                                                     std::move(*writeEvent),
                                                     std::move(*cancelEvent));
    }

    // True once a client is connected to the waiting instance; false when the instance
    // was spent without one (the client left before it was accepted) and must be replaced.
    Result<bool> waitForClient() {
        OVERLAPPED overlapped{};
        ResetEvent(connectEvent_.get());
        overlapped.hEvent = connectEvent_.get();
        if (ConnectNamedPipe(waiting_.get(), &overlapped)) {
            return true;
        }
        DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            std::array<HANDLE, 2> events{connectEvent_.get(), closeEvent_.get()};
            const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(events.size()),
                                                      events.data(), FALSE, INFINITE);
            DWORD ignored = 0;
            if (woke != WAIT_OBJECT_0) {
                const DWORD waitError = GetLastError();
                // The call must be over before the OVERLAPPED on this stack goes away.
                CancelIoEx(waiting_.get(), &overlapped);
                GetOverlappedResult(waiting_.get(), &overlapped, &ignored, TRUE);
                if (woke == WAIT_OBJECT_0 + 1) {
                    return closedError();
                }
                return failWithCode(waitError);
            }
            if (GetOverlappedResult(waiting_.get(), &overlapped, &ignored, FALSE)) {
                return true;
            }
            error = GetLastError();
        }
        // A client that connected between creation and ConnectNamedPipe is connected.
        if (error == ERROR_PIPE_CONNECTED) {
            return true;
        }
        // A client that connected and already left: this instance is spent.
        if (error == ERROR_NO_DATA) {
            waiting_.reset();
            return false;
        }
        return failWithCode(error);
    }

    const std::wstring name_;
    const SecurityDescriptor security_;
    std::mutex mutex_;
    bool closed_ = false;
    bool accepting_ = false;
    // The instance that waits for the next client. Touched by the accepting thread, and by
    // close() only while no accept() runs.
    win32::UniqueHandle waiting_;
    win32::UniqueHandle connectEvent_;
    win32::UniqueHandle closeEvent_;
};

}  // namespace

std::string defaultPipeName() {
    return R"(\\.\pipe\zemora-vpn)";
}

Result<std::unique_ptr<PipeListener>> listenPipe(const std::string& name,
                                                 const std::string& allowedUser) {
    auto security = pipeSecurityFor(allowedUser);
    if (!security) {
        return std::unexpected(security.error());
    }
    const std::wstring wideName = win32::toWide(name);
    auto first = NamedPipeListener::createInstance(wideName, security->get(), true);
    if (!first) {
        return std::unexpected(first.error());
    }
    // Not every implementation of the pipe file system refuses a first instance for a name
    // that is taken (Wine does not); the instance count tells it too. Another server's
    // clients must never reach this one.
    DWORD instances = 0;
    if (!GetNamedPipeHandleStateW(first->get(), nullptr, &instances, nullptr, nullptr, nullptr,
                                  0)) {
        return failWithLastError();
    }
    if (instances > 1) {
        return failWithCode(ERROR_ACCESS_DENIED);
    }
    auto connectEvent = makeEvent();
    if (!connectEvent) {
        return std::unexpected(connectEvent.error());
    }
    auto closeEvent = makeEvent();
    if (!closeEvent) {
        return std::unexpected(closeEvent.error());
    }
    return std::make_unique<NamedPipeListener>(wideName, std::move(*security), std::move(*first),
                                               std::move(*connectEvent), std::move(*closeEvent));
}

}  // namespace zemora::platform
