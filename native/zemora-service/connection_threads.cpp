#include "connection_threads.h"

#include <thread>
#include <utility>

namespace zemora {

ConnectionThreads::ConnectionThreads(std::size_t maxIdle, std::chrono::milliseconds idleTime)
    : _hub(std::make_shared<Hub>()) {
    _hub->maxIdle = maxIdle;
    _hub->idleTime = idleTime;
}

ConnectionThreads::~ConnectionThreads() {
    const std::lock_guard lock(_hub->mutex);
    _hub->closed = true;
    _hub->handedOver.notify_all();
}

void ConnectionThreads::run(Job job) {
    {
        const std::lock_guard lock(_hub->mutex);
        // Only as many jobs wait in the queue as there are threads to take them.
        if (_hub->idle > _hub->jobs.size()) {
            _hub->jobs.push_back(std::move(job));
            _hub->handedOver.notify_one();
            return;
        }
        ++_hub->live;
    }
    try {
        std::thread(&ConnectionThreads::work, _hub, std::move(job)).detach();
    } catch (...) {
        const std::lock_guard lock(_hub->mutex);
        --_hub->live;
        throw;
    }
}

std::size_t ConnectionThreads::liveThreads() const {
    const std::lock_guard lock(_hub->mutex);
    return _hub->live;
}

std::size_t ConnectionThreads::idleThreads() const {
    const std::lock_guard lock(_hub->mutex);
    return _hub->idle - _hub->jobs.size();
}

void ConnectionThreads::work(std::shared_ptr<Hub> hub, Job first) {
    Job job = std::move(first);
    for (;;) {
        try {
            job();
        } catch (...) {
            // A job's failure is its own; the thread stays usable.
        }
        job = nullptr;  // what the job owns (the connection) goes before the thread waits
        std::unique_lock lock(hub->mutex);
        if (hub->closed || hub->idle >= hub->maxIdle) {
            --hub->live;
            return;
        }
        ++hub->idle;
        const bool handed = hub->handedOver.wait_for(
            lock, hub->idleTime, [&] { return hub->closed || !hub->jobs.empty(); });
        --hub->idle;
        if (!handed || hub->jobs.empty()) {
            --hub->live;
            return;  // idle too long, or closed with nothing left for this thread
        }
        job = std::move(hub->jobs.front());
        hub->jobs.pop_front();
    }
}

}  // namespace zemora
