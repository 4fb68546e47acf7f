#include "fakes/fake_child_process.h"

namespace zemora::test {

void FakeProgram::exit() {
    {
        std::lock_guard lock(_mutex);
        _exited = true;
    }
    _ended.notify_all();
    out->close();
    err->close();
}

void FakeProgram::kill() {
    {
        std::lock_guard lock(_mutex);
        _killed = true;
    }
    exit();
}

void FakeProgram::wait() {
    std::unique_lock lock(_mutex);
    _ended.wait(lock, [&] { return _exited; });
    _waiterReturned = true;
}

bool FakeProgram::killed() {
    std::lock_guard lock(_mutex);
    return _killed;
}

bool FakeProgram::waiterReturned() {
    std::lock_guard lock(_mutex);
    return _waiterReturned;
}

std::unique_ptr<platform::ReadStream> FakeChildProcess::takeStdout() {
    return std::make_unique<PipeReadStream>(_program->out);
}

std::unique_ptr<platform::ReadStream> FakeChildProcess::takeStderr() {
    return std::make_unique<PipeReadStream>(_program->err);
}

void FakeSpawner::failNext(platform::SpawnStep step, std::string text) {
    std::lock_guard lock(_mutex);
    _failure = platform::SpawnFailure{step, Error{std::move(text)}};
}

void FakeSpawner::holdSpawns() {
    std::lock_guard lock(_gateMutex);
    _gateHeld = true;
}

void FakeSpawner::releaseSpawns() {
    {
        std::lock_guard lock(_gateMutex);
        _gateHeld = false;
    }
    _gateChanged.notify_all();
}

int FakeSpawner::spawnsWaiting() {
    std::lock_guard lock(_gateMutex);
    return _atGate;
}

SpawnFunction FakeSpawner::function() {
    return [this](const std::filesystem::path& program, const std::vector<std::string>& args)
               -> std::expected<std::unique_ptr<platform::ChildProcess>, platform::SpawnFailure> {
        {
            std::unique_lock gate(_gateMutex);
            ++_atGate;
            _gateChanged.wait(gate, [&] { return !_gateHeld; });
            --_atGate;
        }
        std::lock_guard lock(_mutex);
        _calls.push_back({program, args});
        if (_failure) {
            auto failure = std::move(*_failure);
            _failure.reset();
            return std::unexpected(std::move(failure));
        }
        auto started = std::make_shared<FakeProgram>(_nextPid++);
        _programs.push_back(started);
        return std::make_unique<FakeChildProcess>(started);
    };
}

std::vector<FakeSpawner::Call> FakeSpawner::calls() {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<std::shared_ptr<FakeProgram>> FakeSpawner::programs() {
    std::lock_guard lock(_mutex);
    return _programs;
}

}  // namespace zemora::test
