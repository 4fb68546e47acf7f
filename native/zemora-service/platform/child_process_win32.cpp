#include <windows.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "system_error_win32.h"
#include "win32-support/unique_handle_win32.h"
#include "win32-support/wide_text_win32.h"

namespace zemora::platform {

namespace {

class PipeReadStream final : public ReadStream {
public:
    explicit PipeReadStream(win32::UniqueHandle readEnd) : readEnd_(std::move(readEnd)) {}

    Result<std::size_t> read(std::span<char> buffer) override {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
        if (!ReadFile(readEnd_.get(), buffer.data(), want, &got, nullptr)) {
            const DWORD error = GetLastError();
            // The child's end closed: it exited or closed the stream.
            if (error == ERROR_BROKEN_PIPE) {
                return 0;
            }
            return failWithCode(error);
        }
        return got;
    }

private:
    win32::UniqueHandle readEnd_;
};

class Win32ChildProcess final : public ChildProcess {
public:
    Win32ChildProcess(win32::UniqueHandle process, DWORD pid, win32::UniqueHandle job,
                      win32::UniqueHandle stdoutRead, win32::UniqueHandle stderrRead)
        : process_(std::move(process)),
          pid_(pid),
          job_(std::move(job)),
          stdout_(std::move(stdoutRead)),
          stderr_(std::move(stderrRead)) {}

    std::uint32_t pid() const override { return pid_; }

    std::unique_ptr<ReadStream> takeStdout() override { return take(stdout_); }
    std::unique_ptr<ReadStream> takeStderr() override { return take(stderr_); }

    void wait() override { WaitForSingleObject(process_.get(), INFINITE); }

    void kill() override {
        // The whole job: processes the program started end with it, and so do the copies of
        // its output pipes they hold, which would otherwise keep the drains reading.
        // Fails when everything has already ended, which is what was wanted anyway.
        TerminateJobObject(job_.get(), 1);
        TerminateProcess(process_.get(), 1);
    }

private:
    static std::unique_ptr<ReadStream> take(win32::UniqueHandle& readEnd) {
        if (!readEnd) {
            return nullptr;
        }
        return std::make_unique<PipeReadStream>(std::move(readEnd));
    }

    win32::UniqueHandle process_;
    DWORD pid_;
    // Kill-on-close: when this handle goes, with this object or with a crashed service,
    // the system ends the child too.
    win32::UniqueHandle job_;
    win32::UniqueHandle stdout_;
    win32::UniqueHandle stderr_;
};

struct PipeEnds {
    win32::UniqueHandle read;
    win32::UniqueHandle write;
};

// Only the child's end may be inherited; a parent end in the child would keep the stream
// open after the service closed its side.
Result<PipeEnds> makeOutputPipe() {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        return failWithLastError();
    }
    PipeEnds ends{win32::UniqueHandle(readEnd), win32::UniqueHandle(writeEnd)};
    if (!SetHandleInformation(ends.write.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return failWithLastError();
    }
    return ends;
}

Result<win32::UniqueHandle> openNullInput() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    win32::UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
    if (!nul) {
        return failWithLastError();
    }
    return nul;
}

Result<win32::UniqueHandle> makeKillOnCloseJob() {
    win32::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return failWithLastError();
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // The tunnel program runs as SYSTEM (its tun driver needs it); the job is its only
    // process: whatever it tried to start would run as SYSTEM too.
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    limits.BasicLimitInformation.ActiveProcessLimit = 1;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        return failWithLastError();
    }
    return job;
}

// Limits inheritance to exactly the given handles, so that a child started at the same
// time by another thread never receives this child's pipe ends, and the reverse.
class InheritedHandleList {
public:
    static Result<InheritedHandleList> create(std::vector<HANDLE> handles) {
        InheritedHandleList list;
        list.handles_ = std::move(handles);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        list.storage_.resize(size);
        auto* attributes = list.attributes();
        if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
            return failWithLastError();
        }
        list.initialized_ = true;
        if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       list.handles_.data(), list.handles_.size() * sizeof(HANDLE),
                                       nullptr, nullptr)) {
            return failWithLastError();
        }
        return list;
    }

    InheritedHandleList(InheritedHandleList&& other) noexcept
        : storage_(std::move(other.storage_)),
          handles_(std::move(other.handles_)),
          initialized_(std::exchange(other.initialized_, false)) {}
    InheritedHandleList& operator=(InheritedHandleList&&) = delete;
    ~InheritedHandleList() {
        if (initialized_) {
            DeleteProcThreadAttributeList(attributes());
        }
    }

    LPPROC_THREAD_ATTRIBUTE_LIST attributes() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    }

private:
    InheritedHandleList() = default;

    std::vector<std::byte> storage_;
    std::vector<HANDLE> handles_;
    bool initialized_ = false;
};

// Quotes one argument so that CommandLineToArgvW and the C runtime read it back unchanged:
// backslashes are literal except before a double quote, where each counts as an escape.
std::wstring quoteCommandLineArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes before the closing quote must not escape it.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

}  // namespace

// The account is not used: on Windows the tunnel program keeps SYSTEM, which its tun driver
// needs, and its job admits no further process.
std::expected<std::unique_ptr<ChildProcess>, SpawnFailure> spawnProcess(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    const std::optional<TunnelAccount>&) {
    auto failed = [](SpawnStep step, Error error) {
        return std::unexpected(SpawnFailure{step, std::move(error)});
    };

    auto errPipe = makeOutputPipe();
    if (!errPipe) {
        return failed(SpawnStep::WiringStderr, errPipe.error());
    }
    auto outPipe = makeOutputPipe();
    if (!outPipe) {
        return failed(SpawnStep::WiringStdout, outPipe.error());
    }
    auto nullInput = openNullInput();
    if (!nullInput) {
        return failed(SpawnStep::Starting, nullInput.error());
    }
    auto job = makeKillOnCloseJob();
    if (!job) {
        return failed(SpawnStep::Starting, job.error());
    }
    auto inherited =
        InheritedHandleList::create({nullInput->get(), outPipe->write.get(), errPipe->write.get()});
    if (!inherited) {
        return failed(SpawnStep::Starting, inherited.error());
    }

    // The program's path goes both as the module to run, so that no search or split at a
    // blank picks another file, and as argv[0] for the child's own parsing.
    std::wstring commandLine = quoteCommandLineArgument(program.native());
    for (const std::string& arg : args) {
        commandLine += L' ';
        commandLine += quoteCommandLineArgument(win32::toWide(arg));
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullInput->get();
    startup.StartupInfo.hStdOutput = outPipe->write.get();
    startup.StartupInfo.hStdError = errPipe->write.get();
    startup.lpAttributeList = inherited->attributes();

    // Suspended until it is in the job, so it cannot start a process of its own outside it.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT |
                        CREATE_UNICODE_ENVIRONMENT;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        nullptr, &startup.StartupInfo, &info)) {
        return failed(SpawnStep::Starting, systemError(GetLastError()));
    }
    win32::UniqueHandle process(info.hProcess);
    win32::UniqueHandle thread(info.hThread);

    if (!AssignProcessToJobObject(job->get(), process.get())) {
        const DWORD error = GetLastError();
        TerminateProcess(process.get(), 1);
        return failed(SpawnStep::Starting, systemError(error));
    }
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        const DWORD error = GetLastError();
        TerminateProcess(process.get(), 1);
        return failed(SpawnStep::Starting, systemError(error));
    }

    // The child holds its own copies now; ours would keep its streams from ever ending.
    outPipe->write.reset();
    errPipe->write.reset();
    nullInput->reset();

    return std::make_unique<Win32ChildProcess>(std::move(process), info.dwProcessId,
                                               std::move(*job), std::move(outPipe->read),
                                               std::move(errPipe->read));
}

}  // namespace zemora::platform
