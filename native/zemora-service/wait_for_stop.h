#pragma once

#include <chrono>
#include <functional>

#include "platform/service_manager.h"

namespace zemora {

// The time source of the waits on the service manager; tests hand in virtual time.
struct WaitClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};

// The real clock.
WaitClock steadyWaitClock();

// How long the tools wait for a service to stop, and how often they look.
inline constexpr std::chrono::milliseconds kStopTimeout{15000};
inline constexpr std::chrono::milliseconds kStopPollInterval{300};

// Returns when the service is stopped, when its state cannot be read, or when timeout has
// passed; it reports nothing. The state is read every kStopPollInterval.
void waitForStop(platform::Service& service, std::chrono::milliseconds timeout,
                 const WaitClock& clock);

}  // namespace zemora
