/*
 * Runs a service as a child process for integration tests and talks to it in newline-terminated
 * text over a Unix-domain stream socket. A test builds a directory's socket path and environment,
 * passes the environment to HostProcess::start, and then lets PipeClient::connect retry until the
 * service listens. Socket bytes gather in one buffer from which whole lines are cut, while two
 * threads move the child's stdout and stderr into line queues. Waits measure against a
 * steady-clock deadline fixed at entry, so retries and interrupted calls don't extend them.
 * Destroying the process object kills the child if it was not reaped, then joins the readers.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>
#include <thread>

#include "service_harness.h"

extern char** environ;

namespace zemora::test {

namespace {

using Clock = std::chrono::steady_clock;

// Takes the number instead of reading errno itself, so that callers can save it before other calls
// overwrite it, and can pass codes that never went through errno.
std::string errnoText(int errnum) {
    return std::system_category().message(errnum);
}

// Milliseconds left until deadline, for poll().
int remainingMs(Clock::time_point deadline) {
    // The cast drops fractions, so 0.4 ms left becomes 0 and poll() returns at once.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline must give 0, because poll() takes a negative timeout as "wait forever".
    return left > 0 ? static_cast<int>(left) : 0;
}

// True when fd has data or has been hung up, as poll() reports both; the recv() that follows tells
// them apart. A signal restarts the wait with the time still left, not the full timeout.
bool readable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, remainingMs(deadline));
        if (ready >= 0) {
            return ready > 0;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

std::string channelNameIn(const std::filesystem::path& dir) {
    return (dir / "zemora.sock").string();
}

// Uses the same channelNameIn(dir) that a client connects to, so both sides meet at one socket,
// and separate directories keep their services apart.
Environment hostEnvironmentIn(const std::filesystem::path& dir) {
    return {{"ZEMORA_PIPE", channelNameIn(dir)},
            {"ZEMORA_STATE_ROOT", (dir / "state-root").string()}};
}

// Must stay below the directory that hostEnvironmentIn passes as ZEMORA_STATE_ROOT.
std::filesystem::path stateDirIn(const std::filesystem::path& dir) {
    return dir / "state-root" / "zemora";
}

std::string serviceProgramName() {
    return "zemora-service";
}

std::string tunnelProgramName() {
    return "sing-box";
}

bool waitProcessGone(std::uint32_t pid, std::chrono::milliseconds timeout) {
    // A process that has ended but was not reaped yet (its parent is gone too) shows as a
    // zombie; it runs no more, so it counts as gone.
    const auto deadline = Clock::now() + timeout;
    const auto statPath = "/proc/" + std::to_string(pid) + "/stat";
    for (;;) {
        std::ifstream stat(statPath);
        std::string text;
        // The file can vanish between the open and the read, so a failed read means gone just as a
        // failed open does.
        if (!stat || !std::getline(stat, text)) {
            return true;
        }
        // The line reads "pid (name) state ...", and the name may itself hold spaces or
        // parentheses. The search from the end copes with that: in "42 (a) b) S 1" the last ')' is
        // at index 8, so the state is at index 10, 'S'.
        const auto afterName = text.rfind(')');
        if (afterName != std::string::npos && afterName + 2 < text.size()) {
            const char state = text[afterName + 2];
            if (state == 'Z' || state == 'X') {
                return true;
            }
        }
        // Tested after the look at /proc, so a zero timeout still checks once.
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

struct PipeClient::Impl {
    // -1 marks a closed client. PipeClient::close() restores it so that the destructor doesn't
    // close the same number twice, which by then could belong to another file.
    int fd = -1;
    std::string received;

    ~Impl() {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // Reads what arrives next into received; false when the connection ended or the
    // deadline passed.
    bool receiveMore(Clock::time_point deadline, bool& ended) {
        // Tells the two kinds of false apart: ended stays false on a timeout and becomes true once
        // the connection is over. waitClosed() depends on this.
        ended = false;
        if (fd < 0 || !readable(fd, deadline)) {
            ended = fd < 0;
            return false;
        }
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) < 0 && errno == EINTR) {
        }
        if (got <= 0) {
            ended = true;  // an orderly close, or a reset because the server left
            return false;
        }
        // Stream reads don't follow line borders: one read may bring half a line or several, so
        // bytes are appended and readLine() does the cutting.
        received.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
};

PipeClient::PipeClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, after Impl is defined, because unique_ptr needs the complete type to destroy it.
PipeClient::PipeClient(PipeClient&&) noexcept = default;
PipeClient& PipeClient::operator=(PipeClient&&) noexcept = default;
PipeClient::~PipeClient() = default;

std::expected<PipeClient, std::string> PipeClient::connect(const std::string& name,
                                                           std::chrono::milliseconds timeout) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, to leave room for the terminating zero that the zeroed address
    // provides. With Linux's 108-byte sun_path, a name of 107 bytes fits and one of 108 does not.
    if (name.size() >= sizeof address.sun_path) {
        return std::unexpected(errnoText(ENAMETOOLONG));
    }
    std::memcpy(address.sun_path, name.data(), name.size());
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Each attempt gets a fresh socket; a failed one is closed when impl goes out of scope at
        // the end of the pass.
        auto impl = std::make_unique<Impl>();
        impl->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (impl->fd < 0) {
            return std::unexpected(errnoText(errno));
        }
        if (::connect(impl->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return PipeClient(std::move(impl));
        }
        const int err = errno;
        // These errors are normal while the service starts: the socket file does not exist yet, or
        // it exists but nobody listens on it. Any other error ends the attempts at once.
        const bool notYet = err == ENOENT || err == ECONNREFUSED || err == EAGAIN;
        if (!notYet || Clock::now() >= deadline) {
            return std::unexpected(errnoText(err));
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Loops because the kernel may accept just part of the bytes. MSG_NOSIGNAL makes a vanished peer
// show up as a false result instead of a SIGPIPE that would end the test program.
bool PipeClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(impl_->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool PipeClient::sendLine(std::string_view line) {
    std::string framed(line);
    framed.push_back('\n');
    return send(framed);
}

// Cuts the first whole line from received before touching the socket, so lines that came in one
// read are returned one per call. With "a\nbc" buffered it returns "a" and keeps "bc" until its
// newline arrives. On a timeout or a close the unfinished part stays buffered and the result is
// empty.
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

// Returns the next line in order, whatever it answers. Read earlier replies or events first, or
// one of them is taken for this reply.
std::optional<std::string> PipeClient::exchange(std::string_view line) {
    if (!sendLine(line)) {
        return std::nullopt;
    }
    return readLine();
}

// True just when the peer closes without sending anything more. Buffered or newly arrived bytes
// give false and stay in received for readLine(); a timeout gives false too.
bool PipeClient::waitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    if (!impl_->received.empty()) {
        return false;
    }
    bool ended = false;
    const bool more = impl_->receiveMore(deadline, ended);
    return !more && ended;
}

// Ends the sending direction alone: the peer reads end-of-file, while its replies can still be
// received.
void PipeClient::shutdownSend() {
    ::shutdown(impl_->fd, SHUT_WR);
}

void PipeClient::close() {
    if (impl_->fd >= 0) {
        ::close(impl_->fd);
        impl_->fd = -1;
    }
}

// The reader threads hold references to out and err, so this object must keep its address. It
// lives on the heap, and moving a HostProcess moves just the pointer.
struct HostProcess::Impl {
    pid_t pid = -1;
    // Once set, the child has been reaped and the system may give its pid to another process, so
    // pid must not be signalled or waited for again.
    std::optional<int> exitStatus;
    OutputLines out;
    OutputLines err;
    std::thread outReader;
    std::thread errReader;

    // The order matters: the readers stop at end-of-file, which a running child would hold off, so
    // it is killed and reaped before the joins.
    ~Impl() {
        if (!exitStatus && pid > 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (outReader.joinable()) {
            outReader.join();
        }
        if (errReader.joinable()) {
            errReader.join();
        }
    }

    // The thread takes over fd and closes it at the end. finish() comes after the last bytes so
    // that the splitter learns that no more will follow.
    static std::thread reader(int fd, OutputLines& lines) {
        return std::thread([fd, &lines] {
            LineSplitter splitter(lines);
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0) {
                    break;
                }
                splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
            splitter.finish();
            ::close(fd);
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
    // A map gives each name one value, so entries from extra replace inherited ones instead of
    // appearing beside them.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Splits at the first '=', so "A=b=c" gives the name "A" and the value "b=c".
        const auto equals = text.find('=');
        if (equals != std::string_view::npos) {
            variables[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
        }
    }
    for (const auto& [name, value] : extra) {
        variables[name] = value;
    }
    std::vector<std::string> envStore;
    for (const auto& [name, value] : variables) {
        envStore.push_back(name + "=" + value);
    }
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> envp;
    std::vector<char*> argv;
    // Pointers are taken once both stores are complete. Growing a vector moves its strings, and
    // short ones carry their characters along, which would leave earlier pointers dangling.
    for (auto& entry : envStore) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    for (auto& arg : argStore) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child and of other programs started
    // meanwhile. A stray write end would hold off the readers' end-of-file. The copies made by
    // dup2 below don't inherit the flag, so they survive the exec.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        return std::unexpected(errnoText(errno));
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        const int err = errno;
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return std::unexpected(errnoText(err));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = -1;
    // Returns the error number directly, so spawned is reported below and not errno. The program
    // is taken as a path, with no search through PATH.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends go next, on success and failure alike; while they stayed open, the
    // readers would never see end-of-file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return std::unexpected(errnoText(spawned));
    }
    auto impl = std::make_unique<Impl>();
    impl->pid = pid;
    impl->outReader = Impl::reader(outPipe[0], impl->out);
    impl->errReader = Impl::reader(errPipe[0], impl->err);
    return HostProcess(std::move(impl));
}

std::uint32_t HostProcess::pid() const {
    return static_cast<std::uint32_t>(impl_->pid);
}

std::optional<std::string> HostProcess::stdoutLine(std::chrono::milliseconds timeout) {
    return impl_->out.next(timeout);
}

std::optional<std::string> HostProcess::stderrLine(std::chrono::milliseconds timeout) {
    return impl_->err.next(timeout);
}

// Polls with WNOHANG because waitpid() has no timeout. The status can be collected just once, so
// it is stored, and later calls return it at once.
std::optional<int> HostProcess::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!impl_->exitStatus) {
        int status = 0;
        const pid_t reaped = ::waitpid(impl_->pid, &status, WNOHANG);
        if (reaped == impl_->pid) {
            // Uses the shell's convention for signals: exit code 3 gives 3, while SIGKILL, signal
            // 9, gives 128 + 9 = 137.
            impl_->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (reaped < 0 && errno != EINTR) {
            return std::nullopt;
        } else if (Clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    return impl_->exitStatus;
}

// Doesn't wait or reap: call waitExit() afterwards to collect the status. Does nothing once the
// child has been reaped, as its pid may be in use again.
void HostProcess::kill() {
    if (!impl_->exitStatus) {
        ::kill(impl_->pid, SIGKILL);
    }
}

}  // namespace zemora::test
