#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

#include "error.h"
#include "service_status.h"

namespace zemora {

// What the service host waits for: control requests from the platform's dispatcher and
// the pipe server's result when it ends on its own. Both sides push without ever blocking;
// the host takes them one at a time, in the order they came.
class HostEvents {
public:
    using Event = std::variant<ControlRequest, Status>;

    void pushControl(const ControlRequest& request);
    void pushServerResult(Status result);
    // Blocks until there is an event and takes it.
    Event next();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Event> events_;
};

}  // namespace zemora
