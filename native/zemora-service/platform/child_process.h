#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../error.h"
#include "tunnel_account.h"

namespace zemora::platform {

// The read end of a pipe from a child's output stream. Closing happens in the destructor;
// after that the child's writes to the stream fail.
class ReadStream {
public:
    virtual ~ReadStream() = default;
    // Reads what is available; 0 means the stream has ended.
    virtual Result<std::size_t> read(std::span<char> buffer) = 0;
};

// A started child process. The platform ties it to this process, so that it is killed
// when the service ends, even by a crash (a kill-on-close job object on Windows, a
// parent-death signal on Linux). On Windows its job admits no further process: it cannot
// start another program.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual std::uint32_t pid() const = 0;
    // Each may be taken once; the caller drains them on threads of its own.
    virtual std::unique_ptr<ReadStream> takeStdout() = 0;
    virtual std::unique_ptr<ReadStream> takeStderr() = 0;
    // Blocks until the process has ended. Called once, by the supervisor's waiting thread.
    virtual void wait() = 0;
    // Forced termination at once (no graceful signal) of the process and every process it
    // started (its process group on Linux, its job object on Windows); failures are ignored.
    // Does not wait, neither for the processes nor for their output pipes to close.
    virtual void kill() = 0;
};

// Which step of starting a process failed; the supervisor words its error from it.
enum class SpawnStep { WiringStderr, WiringStdout, Starting };

struct SpawnFailure {
    SpawnStep step;
    Error error;  // the system's text
};

// Starts program with args (not including the program itself), without a window, with
// the service's environment and current directory, standard input from the null device
// and both output streams piped. With an account (Linux), the program runs as that user and
// its group alone, with no_new_privs and, of root's powers, only the capabilities a tun
// device and routing need (CAP_NET_ADMIN, CAP_NET_RAW, CAP_NET_BIND_SERVICE) as ambient
// capabilities; every other capability is also dropped from its bounding set.
std::expected<std::unique_ptr<ChildProcess>, SpawnFailure> spawnProcess(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    const std::optional<TunnelAccount>& account = std::nullopt);

}  // namespace zemora::platform
