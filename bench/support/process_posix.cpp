/*
 * Starts a child with posix_spawnp, ends it and reaps it, with pid_ as the only state: positive
 * while a child is still to be reaped, -1 once it has been or the object was moved from. The
 * constructor prepares the argument and environment arrays and the stream redirections before the
 * spawn. wait() collects the exit status and resource use and clears pid_, which turns later
 * kill() calls into no-ops.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "process.h"

extern char** environ;

namespace zemora::bench {
namespace {

std::vector<std::string> mergedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& added) {
    // Keyed by name so that an added variable replaces the inherited one instead of appearing
    // twice.
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            merged[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : added) {
        merged[name] = value;
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : merged) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// The result points into texts, which must stay alive and unchanged while it is used; the closing
// null marks the end of the array for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

double seconds(const timeval& value) {
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

}  // namespace

Process::Process(const Launch& launch) {
    if (launch.argv.empty()) {
        throw std::invalid_argument("a launch needs a program");
    }
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> environment = mergedEnvironment(launch.environment);
    auto argPointers = pointers(args);
    auto environmentPointers = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int streams[3] = {launch.stdinFd, launch.stdoutFd, launch.stderrFd};
    for (int target = 0; target < 3; ++target) {
        if (streams[target] >= 0) {
            // dup2 leaves the child's copy without close-on-exec, so a descriptor opened with
            // O_CLOEXEC still reaches the program as its stream.
            posix_spawn_file_actions_adddup2(&actions, streams[target], target);
        } else {
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                             target == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    }
    const int spawned = ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr,
                                       argPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (spawned != 0) {
        throw std::system_error(spawned, std::system_category(), "starting " + args[0]);
    }
}

Process::Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

Process::~Process() {
    if (pid_ > 0) {
        // Killing first keeps wait() from blocking until the child ends by itself.
        kill();
        wait();
    }
}

Ended Process::wait() {
    if (pid_ <= 0) {
        throw std::logic_error("waiting for a process that was already reaped");
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid_, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::system_category(), "waiting for a child");
        }
    }
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    pid_ = -1;
    return {.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            .cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime),
            .peakRssKib = usage.ru_maxrss};
}

void Process::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

}  // namespace zemora::bench
