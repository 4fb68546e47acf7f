/*
 * A blocking queue: the push methods append under the lock and notify after releasing it, and
 * next() takes from the front.
 */
#include "host_events.h"

#include <utility>

namespace zemora {

void HostEvents::pushControl(const ControlRequest& request) {
    {
        std::lock_guard lock(mutex_);
        events_.emplace_back(request);
    }
    arrived_.notify_one();
}

void HostEvents::pushServerResult(Status result) {
    {
        std::lock_guard lock(mutex_);
        events_.emplace_back(std::move(result));
    }
    arrived_.notify_one();
}

HostEvents::Event HostEvents::next() {
    std::unique_lock lock(mutex_);
    // The predicate handles spurious wake-ups and events pushed before the wait began.
    arrived_.wait(lock, [this] { return !events_.empty(); });
    Event event = std::move(events_.front());
    events_.pop_front();
    return event;
}

}  // namespace zemora
