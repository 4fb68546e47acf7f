#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "error.h"
#include "platform/child_process.h"
#include "ring.h"

namespace zemora {

class CheckedConfig;

// Starts the tunnel program with its arguments, both output streams piped.
using SpawnFunction =
    std::function<std::expected<std::unique_ptr<platform::ChildProcess>, platform::SpawnFailure>(
        const std::filesystem::path& program, const std::vector<std::string>& args)>;

// What the supervisor needs from the system. Production takes them from platform/
// (platformTunnelDeps); tests hand in fakes.
struct TunnelDeps {
    SpawnFunction spawn;
    // The tunnel program beside the service (singboxPath).
    std::function<Result<std::filesystem::path>()> locateProgram;
    // The state directory (StateDir::get).
    std::function<Result<std::filesystem::path>()> stateDir;
    // Creates or truncates a file readable by the service only and writes the bytes.
    std::function<Status(const std::filesystem::path& file, std::string_view bytes)> writeFile;
};

// Whether the recorded tunnel program runs, and its process id while it does.
struct TunnelState {
    bool running = false;
    std::uint32_t pid = 0;
};

// The tunnel supervisor: starts the tunnel program with a configuration, kills it, and tells
// whether it runs. It owns the log ring that the program's output goes to. Destroying it
// kills the program and waits for the threads of every run.
class Tunnel {
public:
    Tunnel(std::size_t ringCapacity, TunnelDeps deps);
    ~Tunnel();
    Tunnel(const Tunnel&) = delete;
    Tunnel& operator=(const Tunnel&) = delete;

    // Refuses an unsafe configuration (checkTunnelConfig), then writes it unchanged to
    // config.json in the state directory and (re)starts the program with it. A failure before the
    // program is touched (locating it, the state directory, writing the file) leaves a running
    // tunnel running; a failure to start the new program leaves none.
    Status start(std::string_view config);
    // start() for a configuration that has passed the checks already.
    Status start(const CheckedConfig& config);
    // Kills the recorded program, if any. Never fails, never waits for it to end.
    void stop();
    TunnelState running();

    RingBuffer& logs() { return logs_; }

private:
    // One started program and the three threads that serve it: two drain its output into
    // the ring, one waits for it to end and sets exited.
    struct Run {
        std::unique_ptr<platform::ChildProcess> child;
        std::atomic<bool> exited{false};
        std::atomic<int> threadsLeft{0};
        // Declared after child so that they are joined before it is destroyed.
        std::vector<std::jthread> threads;
    };

    void stopLocked();
    // Drops killed runs whose threads have all finished.
    void reapLocked();
    Status launchLocked(const std::filesystem::path& program, const std::vector<std::string>& args);

    RingBuffer logs_;
    TunnelDeps deps_;
    std::mutex mu_;
    std::unique_ptr<Run> cmd_;
    // Killed runs whose threads may still be draining the last output or waiting for the
    // exit; kept until those threads are done so that nothing they use is freed under them.
    std::vector<std::unique_ptr<Run>> killed_;
};

}  // namespace zemora
