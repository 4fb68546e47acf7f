#include "host_events.h"

#include <utility>

namespace zemora {

void HostEvents::pushControl(const ControlRequest& request) {
    {
        std::lock_guard lock(_mutex);
        _events.emplace_back(request);
    }
    _arrived.notify_one();
}

void HostEvents::pushServerResult(Status result) {
    {
        std::lock_guard lock(_mutex);
        _events.emplace_back(std::move(result));
    }
    _arrived.notify_one();
}

HostEvents::Event HostEvents::next() {
    std::unique_lock lock(_mutex);
    _arrived.wait(lock, [this] { return !_events.empty(); });
    Event event = std::move(_events.front());
    _events.pop_front();
    return event;
}

}  // namespace zemora
