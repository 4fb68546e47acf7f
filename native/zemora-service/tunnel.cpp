#include "tunnel.h"

#include <exception>
#include <utility>

#include "checks/config_check.h"
#include "path_text.h"

namespace zemora {
namespace {

// Runs body on a new thread of run, counting it until it has finished. Nothing a body throws
// may end the service; a failed drain only loses output.
template <typename Body>
void startThread(auto& run, Body body) {
    run.threadsLeft.fetch_add(1);
    try {
        run.threads.emplace_back([&run, body = std::move(body)]() mutable {
            try {
                body();
            } catch (...) {
            }
            run.threadsLeft.fetch_sub(1);
        });
    } catch (...) {
        run.threadsLeft.fetch_sub(1);
        throw;
    }
}

}  // namespace

Tunnel::Tunnel(std::size_t ringCapacity, TunnelDeps deps)
    : logs_(ringCapacity), deps_(std::move(deps)) {}

Tunnel::~Tunnel() {
    std::lock_guard lock(mu_);
    stopLocked();
    // Each killed program's streams end and its waiter returns; joining them here keeps the
    // threads from outliving the ring they write to.
    killed_.clear();
}

Status Tunnel::start(std::string_view config) {
    // Checked before anything is touched: a refused configuration leaves a running tunnel
    // running, and is never written.
    const auto checked = checkTunnelConfig(config);
    if (!checked) {
        return std::unexpected(checked.error());
    }
    return start(*checked);
}

Status Tunnel::start(const CheckedConfig& checked) {
    const std::string_view config = checked.bytes();
    std::lock_guard lock(mu_);
    reapLocked();
    const auto program = deps_.locateProgram();
    if (!program) {
        return std::unexpected(program.error());
    }
    const auto dir = deps_.stateDir();
    if (!dir) {
        return std::unexpected(dir.error());
    }
    const auto configFile = *dir / "config.json";
    if (const auto written = deps_.writeFile(configFile, config); !written) {
        return fail("writing config", written.error());
    }
    // The new configuration is in place; only now is the previous program given up.
    stopLocked();
    // The program's working folder is its own, inside the state directory (see StateDir).
    return launchLocked(*program,
                        {"run", "-c", pathText(configFile), "-D", pathText(*dir / "tunnel")});
}

Status Tunnel::launchLocked(const std::filesystem::path& program,
                            const std::vector<std::string>& args) {
    auto spawned = deps_.spawn(program, args);
    if (!spawned) {
        const auto& failure = spawned.error();
        switch (failure.step) {
            case platform::SpawnStep::WiringStderr:
                return fail("wiring stderr", failure.error);
            case platform::SpawnStep::WiringStdout:
                return fail("wiring stdout", failure.error);
            case platform::SpawnStep::Starting:
                break;
        }
        return fail("starting sing-box", failure.error);
    }
    auto run = std::make_unique<Run>();
    run->child = std::move(*spawned);
    Run& started = *run;
    try {
        startThread(started, [this, stream = started.child->takeStderr()]() mutable {
            logs_.drain(std::move(stream));
        });
        startThread(started, [this, stream = started.child->takeStdout()]() mutable {
            logs_.drain(std::move(stream));
        });
        startThread(started, [&started] {
            started.child->wait();
            started.exited.store(true);
        });
    } catch (const std::exception& e) {
        // A run that cannot be watched is given up rather than recorded: its end would never
        // be noticed. The threads that did start finish once it is dead.
        started.child->kill();
        killed_.push_back(std::move(run));
        return fail("starting sing-box", Error{e.what()});
    }
    cmd_ = std::move(run);
    return {};
}

void Tunnel::stop() {
    std::lock_guard lock(mu_);
    stopLocked();
    reapLocked();
}

void Tunnel::stopLocked() {
    if (!cmd_) {
        return;
    }
    cmd_->child->kill();
    killed_.push_back(std::move(cmd_));
}

void Tunnel::reapLocked() {
    std::erase_if(killed_, [](const std::unique_ptr<Run>& run) { return run->threadsLeft == 0; });
}

TunnelState Tunnel::running() {
    std::lock_guard lock(mu_);
    if (cmd_ && !cmd_->exited.load()) {
        return {true, cmd_->child->pid()};
    }
    return {};
}

}  // namespace zemora
