/*
 * Starts the backend executable with posix_spawn, carries its output back through a pipe and turns
 * its end into an exit status. DevBackendProcess keeps a server running: a reader thread splits
 * the pipe into lines under a mutex, and waitForLine sleeps on a condition variable until a line
 * matches or the output closes. Its constructor returns once the port line has been read, so the
 * port is known from then on. The process has to be stopped before the reader thread is joined,
 * because the reader ends at end of file. runToCompletion handles short runs on the calling
 * thread, with both output streams merged.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "devbackend_process.h"

extern char** environ;

namespace zemora::devbackend::testing {

namespace {

struct Spawned {
    int pid;
    int outputFd;
};

// Starts the executable with stdout (and, when asked, stderr) on a pipe.
Spawned spawnBackend(const std::vector<std::string>& args, bool mergeStderr) {
    std::array<int, 2> pipeFds{};
    if (pipe(pipeFds.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // These actions run in the child in the order they are added, so the write end must be
    // duplicated onto stdout and stderr before both original descriptors are closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (mergeStderr) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<std::string> argvText = {DEVBACKEND_EXECUTABLE};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // argv points into the strings of argvText, so argvText must stay alive and unchanged until
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int pid = -1;
    int failed = posix_spawn(&pid, DEVBACKEND_EXECUTABLE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end. While it stays open, read() on the other end
    // never reports end of file, and both the reader thread and runToCompletion would hang.
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + std::string(DEVBACKEND_EXECUTABLE));
    }
    return {pid, pipeFds[0]};
}

// Follows the shell convention: exit(2) gives 2, and death by SIGKILL (9) gives 128 + 9 = 137.
int exitStatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int waitForExit(int pid) {
    int status = 0;
    // A signal arriving in the test process can interrupt the wait, which is then simply repeated.
    // Another error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return exitStatusOf(status);
}

// Waits for the process to end by itself; past the limit it is killed, so that a server that
// ignores SIGTERM fails the test instead of hanging it.
int waitForExit(int pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG returns 0 while the process is still running, so the loop polls about every 5
        // ms.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return exitStatusOf(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    // Reaps the killed process so that no zombie is left. Its status is dropped, and the -1
    // returned below tells a forced end from a real exit.
    waitForExit(pid);
    return -1;
}

}  // namespace

DevBackendProcess::DevBackendProcess(std::vector<std::string> extraArgs) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--print-port"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    Spawned spawned = spawnBackend(args, false);
    pid_ = spawned.pid;
    // The reader must be running before the wait below, since it alone fills lines_ and signals
    // changed_.
    reader_ = std::thread([this, fd = spawned.outputFd] { readOutput(fd); });

    auto first = waitForLine("PORT=");
    bool printedFirst = first && lines().front() == *first;
    if (!printedFirst) {
        // A constructor that throws does not get its destructor run, so the process and the thread
        // are ended here. Destroying a thread that is still joinable would call std::terminate.
        stop();
        reader_.join();
        throw std::runtime_error("zemora-devbackend did not print PORT=<n> first");
    }
    // Skips the five characters of "PORT=".
    port_ = std::stoi(first->substr(5));
}

DevBackendProcess::~DevBackendProcess() {
    stop();
    if (reader_.joinable()) {
        reader_.join();
    }
}

httplib::Client DevBackendProcess::client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(10));
    // As the app's client does: an answer must end by its length, not by a closed connection.
    client.set_keep_alive(true);
    return client;
}

std::optional<std::string> DevBackendProcess::waitForLine(std::string_view text,
                                                          std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    // The predicate runs with the mutex held and searches from the first line, so a line printed
    // before the call is found too. Closed output ends the wait early with nothing found.
    changed_.wait_for(lock, timeout, [&] {
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) {
                found = line;
                return true;
            }
        }
        return outputClosed_;
    });
    return found;
}

std::vector<std::string> DevBackendProcess::lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

int DevBackendProcess::stop() {
    // The status is remembered, so a second call, such as the destructor's after a test has called
    // stop(), sends no signal to a process already reaped.
    if (!exitStatus_ && pid_ > 0) {
        kill(pid_, SIGTERM);
        exitStatus_ = waitForExit(pid_, std::chrono::seconds(10));
    }
    return exitStatus_.value_or(-1);
}

void DevBackendProcess::readOutput(int fd) {
    std::string pending;
    std::array<char, 4096> buffer{};
    for (;;) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        std::size_t newline;
        // A read can end in the middle of a line or hold several. Complete lines are moved out and
        // the rest waits in pending: "ab\ncd" stores "ab" and keeps "cd".
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
            changed_.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(mutex_);
    outputClosed_ = true;
    changed_.notify_all();
}

FinishedRun runToCompletion(const std::vector<std::string>& args) {
    Spawned spawned = spawnBackend(args, true);
    FinishedRun run;
    std::array<char, 4096> buffer{};
    ssize_t got;
    // The pipe is drained before waiting for the exit. The other way round, a child that filled
    // the pipe would block on its write and never end.
    while ((got = read(spawned.outputFd, buffer.data(), buffer.size())) > 0) {
        run.output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(spawned.outputFd);
    run.exitStatus = waitForExit(spawned.pid);
    return run;
}

}  // namespace zemora::devbackend::testing
