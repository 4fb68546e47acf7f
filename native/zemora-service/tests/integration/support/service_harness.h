#pragma once

// The integration tests' side of the service: a client of the control channel and the
// debug host as a real child process. The classes are portable; each platform provides
// service_harness_posix.cpp or service_harness_win32.cpp, over the line framing and scratch
// folders of the tests' support library.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/output_lines.h"
#include "support/scratch_dir.h"

namespace zemora::test {

using namespace std::chrono_literals;

// How long a test waits for a process event (a line, an exit, a reply) before it fails.
// Generous, since Wine starts processes slowly; tests poll and never wait it out on success.
inline constexpr std::chrono::milliseconds kEventTimeout = 30s;

// Name/value pairs put into a child's environment on top of the test's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Per platform: where a host run inside dir listens, and which environment points it there.
// Linux: the socket dir/zemora.sock (ZEMORA_PIPE) and the state root dir/state-root
// (ZEMORA_STATE_ROOT). Windows: the fixed pipe name and ProgramData set to dir/programdata.
std::string channelNameIn(const std::filesystem::path& dir);
Environment hostEnvironmentIn(const std::filesystem::path& dir);
// The state directory such a host creates: .../zemora on Linux, ...\Zemora on Windows.
std::filesystem::path stateDirIn(const std::filesystem::path& dir);

// File names of the service and the tunnel program (".exe" on Windows).
std::string serviceProgramName();
std::string tunnelProgramName();

// Whether the process with this id has ended (or never existed) before the deadline.
bool waitProcessGone(std::uint32_t pid, std::chrono::milliseconds timeout);

// One client connection to the control channel.
class PipeClient {
public:
    // Connects to the channel, retrying while the server is busy until the deadline.
    // The error is the system's text.
    static std::expected<PipeClient, std::string> connect(
        const std::string& name, std::chrono::milliseconds timeout = kEventTimeout);

    PipeClient(PipeClient&&) noexcept;
    PipeClient& operator=(PipeClient&&) noexcept;
    ~PipeClient();

    // Writes all of bytes; false when the server closed the connection or writing failed.
    bool send(std::string_view bytes);
    // send(line + "\n").
    bool sendLine(std::string_view line);
    // The next reply line without its line feed; nullopt when the connection ended first or
    // the deadline passed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kEventTimeout);
    // sendLine, then readLine.
    std::optional<std::string> exchange(std::string_view line);
    // True when the server closes the connection before the deadline without sending
    // anything more.
    bool waitClosed(std::chrono::milliseconds timeout = kEventTimeout);
    // Ends the sending side while replies can still be read (a socket's half-close). Named
    // pipes have no half-close: there it closes the whole connection, so tests that read
    // after it are Linux-only.
    void shutdownSend();
    void close();

    struct Impl;

private:
    explicit PipeClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A started program with both output streams captured line by line.
class HostProcess {
public:
    // Starts program with args, in the test's environment plus extra; standard input is
    // the null device. The error is the system's text.
    static std::expected<HostProcess, std::string> start(const std::filesystem::path& program,
                                                         const std::vector<std::string>& args,
                                                         const Environment& extra);

    HostProcess(HostProcess&&) noexcept;
    HostProcess& operator=(HostProcess&&) noexcept;
    // Kills the process if it still runs and waits for it.
    ~HostProcess();

    std::uint32_t pid() const;
    // The next line of standard output or standard error (see OutputLines::next).
    std::optional<std::string> stdoutLine(std::chrono::milliseconds timeout = kEventTimeout);
    std::optional<std::string> stderrLine(std::chrono::milliseconds timeout = kEventTimeout);
    // The exit status once the process has ended, nullopt when the deadline passed first.
    // On Linux a process ended by a signal reports 128 + the signal's number.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = kEventTimeout);
    // Forced termination at once; does not wait.
    void kill();

    struct Impl;

private:
    explicit HostProcess(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace zemora::test
