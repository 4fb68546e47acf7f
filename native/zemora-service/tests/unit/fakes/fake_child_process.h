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

    std::mutex mutex_;
    std::condition_variable ended_;
    bool exited_ = false;
    bool killed_ = false;
    bool waiterReturned_ = false;
};

class FakeChildProcess : public platform::ChildProcess {
public:
    explicit FakeChildProcess(std::shared_ptr<FakeProgram> program)
        : program_(std::move(program)) {}
    std::uint32_t pid() const override { return program_->pid; }
    std::unique_ptr<platform::ReadStream> takeStdout() override;
    std::unique_ptr<platform::ReadStream> takeStderr() override;
    void wait() override { program_->wait(); }
    void kill() override { program_->kill(); }

private:
    std::shared_ptr<FakeProgram> program_;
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
    std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<std::shared_ptr<FakeProgram>> programs_;
    std::optional<platform::SpawnFailure> failure_;
    std::uint32_t nextPid_ = 1000;
    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateHeld_ = false;
    int atGate_ = 0;
};

}  // namespace zemora::test
