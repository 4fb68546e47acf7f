#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/byte_pipe.h"
#include "platform/child_process.h"
#include "tunnel.h"

namespace zemora::test {

// The test's handle on one started fake program: its two output pipes, and its end.
class FakeProgram {
public:
    explicit FakeProgram(std::uint32_t id) : pid(id) {}

    // The program ends on its own: its streams close and its waiter returns.
    void exit();
    bool killed();
    bool waiterReturned();

    const std::uint32_t pid;
    const std::shared_ptr<BytePipe> out = std::make_shared<BytePipe>();
    const std::shared_ptr<BytePipe> err = std::make_shared<BytePipe>();

private:
    friend class FakeChildProcess;
    void kill();
    void wait();

    std::mutex _mutex;
    std::condition_variable _ended;
    bool _exited = false;
    bool _killed = false;
    bool _waiterReturned = false;
};

class FakeChildProcess : public platform::ChildProcess {
public:
    explicit FakeChildProcess(std::shared_ptr<FakeProgram> program)
        : _program(std::move(program)) {}
    std::uint32_t pid() const override { return _program->pid; }
    std::unique_ptr<platform::ReadStream> takeStdout() override;
    std::unique_ptr<platform::ReadStream> takeStderr() override;
    void wait() override { _program->wait(); }
    void kill() override { _program->kill(); }

private:
    std::shared_ptr<FakeProgram> _program;
};

// Stands in for spawnProcess: records each call and starts a FakeProgram, or fails as told.
class FakeSpawner {
public:
    struct Call {
        std::filesystem::path program;
        std::vector<std::string> args;
    };

    // The next spawn fails at this step with this text.
    void failNext(platform::SpawnStep step, std::string text);
    // While held, spawns wait before they start anything, as a start request waits for a
    // program that is slow to start; spawnsWaiting() counts them.
    void holdSpawns();
    void releaseSpawns();
    int spawnsWaiting();
    SpawnFunction function();

    std::vector<Call> calls();
    std::vector<std::shared_ptr<FakeProgram>> programs();

private:
    std::mutex _mutex;
    std::vector<Call> _calls;
    std::vector<std::shared_ptr<FakeProgram>> _programs;
    std::optional<platform::SpawnFailure> _failure;
    std::uint32_t _nextPid = 1000;
    std::mutex _gateMutex;
    std::condition_variable _gateChanged;
    bool _gateHeld = false;
    int _atGate = 0;
};

}  // namespace zemora::test
