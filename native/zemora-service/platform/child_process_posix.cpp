#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "child_process.h"
#include "system_error_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

namespace {

class FdReadStream final : public ReadStream {
public:
    explicit FdReadStream(UniqueFd fd) : fd_(std::move(fd)) {}

    Result<std::size_t> read(std::span<char> buffer) override {
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                return std::unexpected(lastErrnoError());
            }
        }
    }

private:
    UniqueFd fd_;
};

class PosixChildProcess final : public ChildProcess {
public:
    PosixChildProcess(pid_t pid, UniqueFd out, UniqueFd err)
        : pid_(pid), stdout_(std::move(out)), stderr_(std::move(err)) {}

    std::uint32_t pid() const override { return static_cast<std::uint32_t>(pid_); }

    std::unique_ptr<ReadStream> takeStdout() override { return take(stdout_); }
    std::unique_ptr<ReadStream> takeStderr() override { return take(stderr_); }

    // The child is reaped only here: until then its pid, which is also the id of its process
    // group, cannot be taken by another process, so kill() never signals a stranger.
    ~PosixChildProcess() override {
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) < 0 && errno == EINTR) {
        }
    }

    void wait() override {
        // Waits for the end without reaping (see the destructor).
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
            if (errno != EINTR) {
                break;
            }
        }
    }

    void kill() override {
        // The program's whole process group: what it started ends with it, and so do the
        // copies of its output pipes they hold, which would otherwise keep the drains reading.
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
    }

private:
    static std::unique_ptr<ReadStream> take(UniqueFd& fd) {
        if (!fd.valid()) {
            return nullptr;
        }
        return std::make_unique<FdReadStream>(std::move(fd));
    }

    const pid_t pid_;
    UniqueFd stdout_;
    UniqueFd stderr_;
};

using SpawnResult = std::expected<std::unique_ptr<ChildProcess>, SpawnFailure>;

std::unexpected<SpawnFailure> spawnFailure(SpawnStep step, int errnum) {
    return std::unexpected(SpawnFailure{step, errnoError(errnum)});
}

// Moves a descriptor above the three standard ones, so the child's dup2 calls onto 0, 1
// and 2 can never overwrite one another (it happens when the service's own standard
// streams are closed).
bool liftAboveStdio(UniqueFd& fd) {
    if (fd.get() > STDERR_FILENO) {
        return true;
    }
    const int lifted = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (lifted < 0) {
        return false;
    }
    fd.reset(lifted);
    return true;
}

struct PipeEnds {
    UniqueFd read;
    UniqueFd write;
};

std::optional<PipeEnds> makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    PipeEnds pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
    if (!liftAboveStdio(pipe.read) || !liftAboveStdio(pipe.write)) {
        return std::nullopt;
    }
    return pipe;
}

// The capabilities a tun device and routing need, the only ones the tunnel program keeps.
constexpr int kNetworkCapabilities[] = {CAP_NET_ADMIN, CAP_NET_RAW, CAP_NET_BIND_SERVICE};

// Turns the child into account with only kNetworkCapabilities, as ambient capabilities that
// survive its exec, and no_new_privs; 0 or the errno of the step that failed. Raw system
// calls: glibc's setuid and setgroups would change the credentials of every thread of the
// process, and in a vfork child those are the service's.
int becomeTunnelAccount(const TunnelAccount& account) {
    std::uint32_t keep = 0;
    for (const int cap : kNetworkCapabilities) {
        keep |= 1U << cap;
    }
    // Every other capability leaves the bounding set while the child still may drop them;
    // the numbers past the kernel's last one answer EINVAL.
    for (int cap = 0; cap < 64; ++cap) {
        if ((cap >= 32 || (keep & (1U << cap)) == 0) &&
            ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) {
            return errno;
        }
    }
    // Permitted capabilities survive the change of user; effective ones are set again below.
    if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) {
        return errno;
    }
    const gid_t group = account.gid;
    if (::syscall(SYS_setgroups, 1, &group) != 0 ||
        ::syscall(SYS_setresgid, account.gid, account.gid, account.gid) != 0 ||
        ::syscall(SYS_setresuid, account.uid, account.uid, account.uid) != 0) {
        return errno;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    data[0].effective = data[0].permitted = data[0].inheritable = keep;
    if (::syscall(SYS_capset, &header, data) != 0) {
        return errno;
    }
    for (const int cap : kNetworkCapabilities) {
        if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, cap, 0, 0) != 0) {
            return errno;
        }
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return errno;
    }
    return 0;
}

// Runs in the child between vfork and exec, on the memory and stack of the parent, whose
// thread waits meanwhile: only async-signal-safe calls, no allocation, nothing written but
// its own locals.
[[noreturn]] void execChild(pid_t parent, int nullFd, int outFd, int errFd, int reportFd,
                            const char* program, char* const argv[], const TunnelAccount* account) {
    int failure = 0;
    // Before the parent-death signal is armed: a change of user disarms it.
    if (account != nullptr) {
        failure = becomeTunnelAccount(*account);
    }
    // The tunnel must not outlive the service, even when the service crashes. The
    // parent's death may already have happened before the signal was armed; then the
    // child was reparented and stops here.
    if (failure == 0 && ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        failure = errno;
    } else if (failure == 0 && ::getppid() != parent) {
        ::_exit(127);
    }
    // A group of its own, so that stopping the tunnel reaches everything it started.
    if (failure == 0 && ::setpgid(0, 0) != 0) {
        failure = errno;
    }
    if (failure == 0) {
        // Every signal is blocked until here (see spawnNow). A handler of the service would
        // run in this child on the service's memory, and the stop signals' handler would tell
        // the service to stop: the handled signals go back to their defaults first, which
        // exec would do anyway, and only then may signals arrive.
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction current {};
            if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
                current.sa_handler != SIG_IGN) {
                struct sigaction byDefault {};
                byDefault.sa_handler = SIG_DFL;
                ::sigaction(sig, &byDefault, nullptr);
            }
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(nullFd, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
            ::dup2(errFd, STDERR_FILENO) < 0) {
            failure = errno;
        }
    }
    if (failure == 0) {
        // Descriptors that other parts of the process opened without close-on-exec are not
        // handed to the tunnel program either.
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(program, argv);
        failure = errno;
    }
    // The parent reads why the program did not start from the report pipe; a successful
    // exec closes it instead.
    while (::write(reportFd, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

SpawnResult spawnNow(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::optional<TunnelAccount>& account) {
    auto errPipe = makePipe();
    if (!errPipe) {
        return spawnFailure(SpawnStep::WiringStderr, errno);
    }
    auto outPipe = makePipe();
    if (!outPipe) {
        return spawnFailure(SpawnStep::WiringStdout, errno);
    }
    UniqueFd nullFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!nullFd.valid() || !liftAboveStdio(nullFd)) {
        return spawnFailure(SpawnStep::Starting, errno);
    }
    auto report = makePipe();
    if (!report) {
        return spawnFailure(SpawnStep::Starting, errno);
    }

    // Everything the child needs is built before vfork: it must not allocate.
    const std::string programText = program.string();
    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(programText);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argStore) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    // vfork rather than fork: fork copies the service's page tables and leaves every page it
    // has written copy-on-write, so that the service takes a page fault for each one it
    // writes again (a start request's 4 MiB line alone is a thousand pages). The child shares
    // the memory until its exec, which is what the program's start costs.
    // No signal reaches the child before it has put the service's handlers aside.
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::vfork();
    if (pid == 0) {
        execChild(parent, nullFd.get(), outPipe->write.get(), errPipe->write.get(),
                  report->write.get(), programText.c_str(), argv.data(),
                  account ? &*account : nullptr);
    }
    const int vforkErrno = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        return spawnFailure(SpawnStep::Starting, vforkErrno);
    }

    // Also from this side: a kill right after the start must reach the group even if the
    // child has not run its own setpgid yet.
    ::setpgid(pid, pid);
    errPipe->write.reset();
    outPipe->write.reset();
    report->write.reset();
    int childErrno = 0;
    ssize_t got = 0;
    while ((got = ::read(report->read.get(), &childErrno, sizeof childErrno)) < 0 &&
           errno == EINTR) {
    }
    if (got != 0) {
        // The child ended without running the program; reap it here, nobody else will.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return spawnFailure(SpawnStep::Starting,
                            got == static_cast<ssize_t>(sizeof childErrno) ? childErrno : EIO);
    }
    return std::make_unique<PosixChildProcess>(pid, std::move(outPipe->read),
                                               std::move(errPipe->read));
}

// The parent-death signal fires when the thread that forked the child ends, not the
// process; requests come from short-lived connection threads, so every child is forked
// from this one thread, which lives as long as the process.
class Launcher {
public:
    Launcher() : thread_([this] { run(); }) { thread_.detach(); }

    SpawnResult spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::optional<TunnelAccount>& account) {
        std::packaged_task<SpawnResult()> task([&] { return spawnNow(program, args, account); });
        auto result = task.get_future();
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
        return result.get();
    }

private:
    void run() {
        for (;;) {
            std::packaged_task<SpawnResult()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<SpawnResult()>> queue_;
    std::thread thread_;
};

}  // namespace

std::expected<std::unique_ptr<ChildProcess>, SpawnFailure> spawnProcess(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    const std::optional<TunnelAccount>& account) {
    // Never destroyed: its thread must outlive every caller, up to the process's exit.
    static Launcher* const launcher = new Launcher();
    return launcher->spawn(program, args, account);
}

}  // namespace zemora::platform
