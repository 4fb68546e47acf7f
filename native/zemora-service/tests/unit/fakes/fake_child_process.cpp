/*
 * Imitates starting and ending processes without running any: a spawn passes a gate, is recorded,
 * and then either uses up a planned failure or creates a program shared by the returned child and
 * the spawner's list. Ending a program wakes its waiters and closes both output pipes, so readers
 * drain what is left and then see the end.
 */
#include "fakes/fake_child_process.h"

namespace zemora::test {

void FakeProgram::exit() {
    {
        std::lock_guard lock(mutex_);
        exited_ = true;
    }
    ended_.notify_all();
    out->close();
    err->close();
}

void FakeProgram::kill() {
    {
        // Set before exit(), so a waiter that exit() wakes already finds killed() true. The block
        // frees the mutex, which exit() locks again.
        std::lock_guard lock(mutex_);
        killed_ = true;
    }
    exit();
}

void FakeProgram::wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return exited_; });
    waiterReturned_ = true;
}

bool FakeProgram::killed() {
    std::lock_guard lock(mutex_);
    return killed_;
}

bool FakeProgram::waiterReturned() {
    std::lock_guard lock(mutex_);
    return waiterReturned_;
}

std::unique_ptr<platform::ReadStream> FakeChildProcess::takeStdout() {
    return std::make_unique<PipeReadStream>(program_->out);
}

std::unique_ptr<platform::ReadStream> FakeChildProcess::takeStderr() {
    return std::make_unique<PipeReadStream>(program_->err);
}

void FakeSpawner::failNext(platform::SpawnStep step, std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = platform::SpawnFailure{step, Error{std::move(text)}};
}

void FakeSpawner::holdSpawns() {
    std::lock_guard lock(gateMutex_);
    gateHeld_ = true;
}

void FakeSpawner::releaseSpawns() {
    {
        std::lock_guard lock(gateMutex_);
        gateHeld_ = false;
    }
    gateChanged_.notify_all();
}

int FakeSpawner::spawnsWaiting() {
    std::lock_guard lock(gateMutex_);
    return atGate_;
}

SpawnFunction FakeSpawner::function() {
    // The function keeps a pointer to this spawner, which must outlive it.
    return [this](const std::filesystem::path& program, const std::vector<std::string>& args)
               -> std::expected<std::unique_ptr<platform::ChildProcess>, platform::SpawnFailure> {
        {
            std::unique_lock gate(gateMutex_);
            ++atGate_;
            gateChanged_.wait(gate, [&] { return !gateHeld_; });
            --atGate_;
        }
        std::lock_guard lock(mutex_);
        // Recorded after the gate but before the failure check: a held spawn is not yet in
        // calls(), while a failed one is.
        calls_.push_back({program, args});
        if (failure_) {
            auto failure = std::move(*failure_);
            // Moving the value out leaves the optional set; without the reset every later spawn
            // would fail too.
            failure_.reset();
            return std::unexpected(std::move(failure));
        }
        auto started = std::make_shared<FakeProgram>(nextPid_++);
        programs_.push_back(started);
        return std::make_unique<FakeChildProcess>(started);
    };
}

std::vector<FakeSpawner::Call> FakeSpawner::calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::shared_ptr<FakeProgram>> FakeSpawner::programs() {
    std::lock_guard lock(mutex_);
    return programs_;
}

}  // namespace zemora::test
