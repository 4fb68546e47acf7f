/*
 * Runs a service as a child process for integration tests on Windows and exchanges
 * newline-terminated text with it over a named pipe. HostProcess::start builds the environment
 * block and command line, gives the child its three standard handles, and leaves two threads to
 * turn its output into queued lines. PipeClient opens the pipe for overlapped I/O, since that is
 * what lets a read or write be abandoned at a deadline, and cuts lines from one receive buffer.
 * Handles are owned by objects that close them, so early returns release what was opened.
 * Destroying the process object ends the child before joining the readers.
 */
#include <windows.h>

#include <algorithm>
#include <array>
#include <map>
#include <thread>

#include "service_harness.h"

namespace zemora::test {

namespace {

using Clock = std::chrono::steady_clock;

// Converts in two passes: the first call measures, the second fills. Lengths are passed
// explicitly, so no terminator is counted. Empty text returns early because the conversion call
// treats a length of 0 as an error.
std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// The reverse of widen(), with the same two passes; L"é" is one unit in and two bytes out.
std::string narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    return utf8;
}

// The system allocates the message, so it is copied and then released with LocalFree. Messages end
// in a line break, which is stripped to fit into a test's output. A code without a message text
// yields its number.
std::string systemText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : L"";
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) {
        text.pop_back();
    }
    return text.empty() ? "system error " + std::to_string(code) : narrow(text);
}

DWORD remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The clamp matters because DWORD is unsigned: -1 would turn into 4294967295, which is
    // INFINITE.
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Sole owner of a kernel handle, with null as the one empty state. Moving empties the source, so
// each handle is closed once.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE while other calls return null; folding
    // both into null lets one bool test serve all.
    explicit Handle(HANDLE h) : value(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        reset();
        value = std::exchange(other.value, nullptr);
        return *this;
    }
    ~Handle() { reset(); }
    void reset() {
        if (value != nullptr) {
            CloseHandle(value);
            value = nullptr;
        }
    }
    explicit operator bool() const { return value != nullptr; }
};

// Windows variable names are compared without regard to case.
struct CaseInsensitiveLess {
    // Makes "Path" and "PATH" the same map key.
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    }
};

// Builds the form CreateProcessW expects: entries in sorted order, each ended by a zero, with one
// more zero after the last. A=1 and B=2 give "A=1\0B=2\0\0".
std::wstring environmentBlockWith(const Environment& extra) {
    std::map<std::wstring, std::wstring, CaseInsensitiveLess> variables;
    wchar_t* own = GetEnvironmentStringsW();
    // Entries lie end to end, so each step skips the text and its zero; an empty entry marks the
    // end.
    for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // Entries such as "=C:=C:\dir" keep their leading '='; the name ends at the next one.
        const auto equals = text.find(L'=', 1);
        if (equals != std::wstring_view::npos) {
            variables[std::wstring(text.substr(0, equals))] = std::wstring(text.substr(equals + 1));
        }
    }
    FreeEnvironmentStringsW(own);
    for (const auto& [name, value] : extra) {
        // Assigning to an existing key would keep the old spelling of the name. Erasing first
        // makes the spelling from extra the one the child sees.
        variables.erase(widen(name));
        variables[widen(name)] = widen(value);
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// Quotes one argument so that the usual Windows argument parsing gives it back unchanged. An empty
// argument needs quotes too, or it would vanish from the command line.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special just before a quote. There each is doubled and one more escapes
        // the quote, so one backslash and a quote become three backslashes and a quote. Before any
        // other character they are written as they came.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise the last one would
    // escape it and the argument would run into the next.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// One overlapped read or write on the client's handle, abandoned at the deadline. A call
// that completes while being cancelled still counts, so no received byte is lost.
std::optional<DWORD> overlappedTransfer(HANDLE pipe, bool reading, void* data, DWORD size,
                                        Clock::time_point deadline, DWORD& error) {
    // The system writes to overlapped and to data until the transfer ends, and both may live on
    // the stack. So no path may return while the transfer is pending.
    OVERLAPPED overlapped{};
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    overlapped.hEvent = event.value;
    DWORD moved = 0;
    const BOOL done = reading ? ReadFile(pipe, data, size, &moved, &overlapped)
                              : WriteFile(pipe, data, size, &moved, &overlapped);
    error = ERROR_SUCCESS;
    // ERROR_IO_PENDING means the transfer has started and will finish later; any other error means
    // it never started, so there is nothing to wait for.
    if (!done && GetLastError() != ERROR_IO_PENDING) {
        error = GetLastError();
        return std::nullopt;
    }
    if (!done && WaitForSingleObject(event.value, remainingMs(deadline)) != WAIT_OBJECT_0) {
        // Cancelling is just a request. The call below still waits for the outcome: either the
        // bytes that made it through, or ERROR_OPERATION_ABORTED.
        CancelIoEx(pipe, &overlapped);
    }
    if (!GetOverlappedResult(pipe, &overlapped, &moved, TRUE)) {
        error = GetLastError();
        return std::nullopt;
    }
    return moved;
}

// Separates a finished connection from a timeout. A transfer cancelled at its deadline fails with
// ERROR_OPERATION_ABORTED, which is not listed here, so receiveMore() leaves ended false for it.
bool connectionEnded(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
           error == ERROR_NO_DATA || error == ERROR_INVALID_HANDLE;
}

}  // namespace

std::string channelNameIn(const std::filesystem::path& /*dir*/) {
    // The service always serves the one fixed pipe name on Windows.
    return R"(\\.\pipe\zemora-vpn)";
}

// Moves the child's ProgramData into dir, so stateDirIn() must stay below the same "programdata"
// folder.
Environment hostEnvironmentIn(const std::filesystem::path& dir) {
    return {{"ProgramData", narrow((dir / "programdata").native())}};
}

std::filesystem::path stateDirIn(const std::filesystem::path& dir) {
    return dir / "programdata" / "Zemora";
}

std::string serviceProgramName() {
    return "zemora-service.exe";
}

std::string tunnelProgramName() {
    return "sing-box.exe";
}

// SYNCHRONIZE is the one right a wait needs. A process that has ended but is still held open by
// another handle can be opened too, and its wait succeeds at once.
bool waitProcessGone(std::uint32_t pid, std::chrono::milliseconds timeout) {
    Handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process) {
        return true;  // no such process any more
    }
    return WaitForSingleObject(process.value, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

struct PipeClient::Impl {
    // Empty once the client is closed; receiveMore() and send() test it before any transfer.
    Handle pipe;
    std::string received;

    // Reads what arrives next into received; false when the connection ended (ended set)
    // or the deadline passed.
    bool receiveMore(Clock::time_point deadline, bool& ended) {
        ended = !pipe;
        if (ended) {
            return false;
        }
        std::array<char, 65536> buffer;
        DWORD error = ERROR_SUCCESS;
        const auto got = overlappedTransfer(pipe.value, true, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), deadline, error);
        if (!got) {
            ended = connectionEnded(error);
            return false;
        }
        // One read can bring part of a line or several lines, so bytes are collected here and
        // readLine() splits them.
        received.append(buffer.data(), *got);
        return true;
    }
};

PipeClient::PipeClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted where Impl is complete, which unique_ptr needs in order to destroy it.
PipeClient::PipeClient(PipeClient&&) noexcept = default;
PipeClient& PipeClient::operator=(PipeClient&&) noexcept = default;
PipeClient::~PipeClient() = default;

std::expected<PipeClient, std::string> PipeClient::connect(const std::string& name,
                                                           std::chrono::milliseconds timeout) {
    const std::wstring wideName = widen(name);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // FILE_FLAG_OVERLAPPED is required by overlappedTransfer(); without it reads and writes
        // would block past their deadlines.
        Handle pipe(CreateFileW(wideName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (pipe) {
            auto impl = std::make_unique<Impl>();
            impl->pipe = std::move(pipe);
            return PipeClient(std::move(impl));
        }
        const DWORD error = GetLastError();
        // Busy means every pipe instance has a client; not found means the service has not created
        // the pipe yet. Both can pass, while any other error is final.
        const bool notYet = error == ERROR_PIPE_BUSY || error == ERROR_FILE_NOT_FOUND;
        if (!notYet || Clock::now() >= deadline) {
            return std::unexpected(systemText(error));
        }
        if (error == ERROR_PIPE_BUSY) {
            // A free instance is not reserved for this client, so the loop must try to open it
            // again and may lose to another one. The wait is at least 1 ms because 0 would select
            // the pipe's default timeout. The parentheses around std::max keep the windows.h macro
            // of that name from expanding.
            WaitNamedPipeW(wideName.c_str(), (std::max<DWORD>)(remainingMs(deadline), 1));
        } else {
            // WaitNamedPipeW fails at once when no pipe exists, so a plain sleep is used here to
            // avoid a busy loop.
            std::this_thread::sleep_for(10ms);
        }
    }
}

// One deadline of kEventTimeout covers the whole text, not each chunk. On false, part of the bytes
// may already have been sent.
bool PipeClient::send(std::string_view bytes) {
    const auto deadline = Clock::now() + kEventTimeout;
    while (!bytes.empty()) {
        if (!impl_->pipe) {
            return false;
        }
        // Sends at most 65536 bytes per write: 150000 bytes go as 65536, 65536 and 18928.
        const DWORD chunk = static_cast<DWORD>((std::min<std::size_t>)(bytes.size(), 65536));
        DWORD error = ERROR_SUCCESS;
        // The cast is needed because reads and writes share one non-const parameter; WriteFile
        // doesn't change the data.
        const auto sent = overlappedTransfer(
            impl_->pipe.value, false, const_cast<char*>(bytes.data()), chunk, deadline, error);
        // A write that moved nothing counts as failure, since the loop would otherwise make no
        // progress.
        if (!sent || *sent == 0) {
            return false;
        }
        bytes.remove_prefix(*sent);
    }
    return true;
}

bool PipeClient::sendLine(std::string_view line) {
    std::string framed(line);
    framed.push_back('\n');
    return send(framed);
}

// Looks in the buffer before reading, so lines received together come out one per call, even after
// the connection has ended. With "a\nbc" buffered it returns "a" and keeps "bc". The deadline
// spans all reads made for one line.
std::optional<std::string> PipeClient::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto end = impl_->received.find('\n'); end != std::string::npos) {
            auto line = impl_->received.substr(0, end);
            impl_->received.erase(0, end + 1);
            return line;
        }
        bool ended = false;
        if (!impl_->receiveMore(deadline, ended)) {
            return std::nullopt;
        }
    }
}

// Takes the next line as the answer, so earlier unread lines must be drained first.
std::optional<std::string> PipeClient::exchange(std::string_view line) {
    if (!sendLine(line)) {
        return std::nullopt;
    }
    return readLine();
}

// Bytes already buffered or arriving now give false and remain for readLine(). A timeout is false
// as well, because ended stays unset.
bool PipeClient::waitClosed(std::chrono::milliseconds timeout) {
    if (!impl_->received.empty()) {
        return false;
    }
    bool ended = false;
    const bool more = impl_->receiveMore(Clock::now() + timeout, ended);
    return !more && ended;
}

// Both directions end here, so replies still on their way are lost; readLine() can afterwards
// return just the lines already buffered.
void PipeClient::shutdownSend() {
    // A named pipe has no half-close.
    close();
}

void PipeClient::close() {
    impl_->pipe.reset();
}

// Must keep its address while the readers run, as they refer to out and err. The owning
// HostProcess holds it by pointer, so it can be moved freely.
struct HostProcess::Impl {
    Handle process;
    std::uint32_t pid = 0;
    OutputLines out;
    OutputLines err;
    std::thread outReader;
    std::thread errReader;

    // Termination is asynchronous, hence the second wait. The joins come last because the readers
    // run until the child's pipe ends are closed.
    ~Impl() {
        if (process && WaitForSingleObject(process.value, 0) != WAIT_OBJECT_0) {
            TerminateProcess(process.value, 1);
            WaitForSingleObject(process.value, INFINITE);
        }
        if (outReader.joinable()) {
            outReader.join();
        }
        if (errReader.joinable()) {
            errReader.join();
        }
    }

    // The thread's closure owns the read end and closes it when the thread is done. ReadFile fails
    // once all write ends are closed and the pipe is drained, which ends the loop; finish() then
    // tells the splitter that no more bytes follow.
    static std::thread reader(Handle readEnd, OutputLines& lines) {
        return std::thread([readEnd = std::move(readEnd), &lines] {
            LineSplitter splitter(lines);
            std::array<char, 4096> buffer;
            DWORD got = 0;
            while (ReadFile(readEnd.value, buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                            nullptr) &&
                   got > 0) {
                splitter.feed(std::string_view(buffer.data(), got));
            }
            splitter.finish();
        });
    }
};

HostProcess::HostProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HostProcess::HostProcess(HostProcess&&) noexcept = default;
HostProcess& HostProcess::operator=(HostProcess&&) noexcept = default;
HostProcess::~HostProcess() = default;

std::expected<HostProcess, std::string> HostProcess::start(const std::filesystem::path& program,
                                                           const std::vector<std::string>& args,
                                                           const Environment& extra) {
    std::wstring environment = environmentBlockWith(extra);
    // The program comes first, so the child sees it as argument zero. The string is not const
    // because CreateProcessW may write to the command-line buffer.
    std::wstring commandLine = quoted(program.native());
    for (const auto& arg : args) {
        commandLine += L" " + quoted(widen(arg));
    }

    // Only the child's ends are inheritable, and only they are handed to the child.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE errRead = nullptr;
    HANDLE errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inheritable, 0)) {
        return std::unexpected(systemText(GetLastError()));
    }
    // Wrapped at once, so that a failure further down closes both ends.
    Handle outReadEnd(outRead);
    Handle outWriteEnd(outWrite);
    if (!CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
        return std::unexpected(systemText(GetLastError()));
    }
    Handle errReadEnd(errRead);
    Handle errWriteEnd(errWrite);
    // CreatePipe made both ends inheritable. A child holding a copy of its own read end would keep
    // the pipe from breaking when the test side goes away.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr));
    if (!nul) {
        return std::unexpected(systemText(GetLastError()));
    }

    // The attribute list stores a pointer to this array, not a copy, so it must live until the
    // list is deleted after CreateProcessW.
    std::array<HANDLE, 3> inherited{nul.value, outWriteEnd.value, errWriteEnd.value};
    SIZE_T listSize = 0;
    // This first call is expected to fail; it reports how many bytes the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<std::byte> listStorage(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStorage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
        return std::unexpected(systemText(GetLastError()));
    }
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                              sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    // The size is that of the extended structure, which goes together with
    // EXTENDED_STARTUPINFO_PRESENT below; that is how the handle list gets read.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul.value;
    startup.StartupInfo.hStdOutput = outWriteEnd.value;
    startup.StartupInfo.hStdError = errWriteEnd.value;
    startup.lpAttributeList = list;
    PROCESS_INFORMATION info{};
    // Inheritance must be on for the handle list to take effect; the list then narrows it to the
    // three handles. CREATE_UNICODE_ENVIRONMENT is needed because the block holds wide characters.
    const BOOL created =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                       environment.data(), nullptr, &startup.StartupInfo, &info);
    // Saved right away, as deleting the list could replace the last error.
    const DWORD createError = GetLastError();
    DeleteProcThreadAttributeList(list);
    if (!created) {
        return std::unexpected(systemText(createError));
    }
    CloseHandle(info.hThread);
    // The child has its own copies now. If these stayed open, the readers would never see the pipe
    // end and the destructor's joins would hang.
    outWriteEnd.reset();
    errWriteEnd.reset();

    auto impl = std::make_unique<Impl>();
    impl->process = Handle(info.hProcess);
    impl->pid = info.dwProcessId;
    impl->outReader = Impl::reader(std::move(outReadEnd), impl->out);
    impl->errReader = Impl::reader(std::move(errReadEnd), impl->err);
    return HostProcess(std::move(impl));
}

std::uint32_t HostProcess::pid() const {
    return impl_->pid;
}

std::optional<std::string> HostProcess::stdoutLine(std::chrono::milliseconds timeout) {
    return impl_->out.next(timeout);
}

std::optional<std::string> HostProcess::stderrLine(std::chrono::milliseconds timeout) {
    return impl_->err.next(timeout);
}

// The handle stays signalled after the exit, so repeated calls give the same code. Waiting first
// matters, because a running process reports STILL_ACTIVE as its code. Large codes turn negative
// in the cast: 0xC0000005 becomes -1073741819.
std::optional<int> HostProcess::waitExit(std::chrono::milliseconds timeout) {
    if (WaitForSingleObject(impl_->process.value, static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(impl_->process.value, &code)) {
        return std::nullopt;
    }
    return static_cast<int>(code);
}

// Returns without waiting for the end. The child's exit code becomes 1, which waitExit() then
// reports unless the child had already ended by itself.
void HostProcess::kill() {
    TerminateProcess(impl_->process.value, 1);
}

}  // namespace zemora::test
