/*
 * Looks up a program in PATH and runs a command to its end, capturing what it prints. The runner
 * takes a path because posix_spawn, unlike posix_spawnp, does not search PATH itself. A run
 * creates two pipes, spawns the child on their write ends, drains the read ends until both finish,
 * and only then reaps the child for its exit status.
 */
#include "command_runner_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "system_error_posix.h"
#include "unique_fd_posix.h"

extern char** environ;

namespace zemora::platform {

Result<std::filesystem::path> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const auto dir = dirs.substr(0, colon);
        // For "/usr/bin:/bin" the first pass takes "/usr/bin" and leaves "/bin"; the second finds
        // no colon, takes the rest and empties dirs, which ends the loop.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty entry would mean the current directory; a tool run as root must not
        // pick up whatever lies there.
        if (dir.empty() || dir.front() != '/') {
            continue;
        }
        auto candidate = std::filesystem::path(dir) / program;
        // X_OK also succeeds on a searchable directory, hence the second test.
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) {
            return candidate;
        }
    }
    return fail(program + " not found on PATH");
}

Result<CommandOutput> runCommand(const std::filesystem::path& program,
                                 const std::vector<std::string>& args) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        return std::unexpected(lastErrnoError());
    }
    UniqueFd outRead(outPipe[0]);
    UniqueFd outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        return std::unexpected(lastErrnoError());
    }
    UniqueFd errRead(errPipe[0]);
    UniqueFd errWrite(errPipe[1]);

    // argv points into these strings, so argStore must stay unchanged until the spawn.
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argStore) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicates made by dup2 lack O_CLOEXEC, so they survive the exec while the original pipe
    // ends close.
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, read() never reports the end of the stream and the loop
    // below would not finish.
    outWrite.reset();
    errWrite.reset();
    if (spawned != 0) {
        // posix_spawn returns its error number instead of setting errno.
        return std::unexpected(errnoError(spawned));
    }

    CommandOutput output;
    pollfd streams[2] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
    std::string* sinks[2] = {&output.out, &output.err};
    int open = 2;
    while (open > 0) {
        // Both pipes are watched together: draining one first could block forever once the child
        // fills the other.
        if (::poll(streams, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                streams[i].fd = -1;  // poll skips negative descriptors
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 yields 128 + 9 = 137.
    output.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return output;
}

}  // namespace zemora::platform
