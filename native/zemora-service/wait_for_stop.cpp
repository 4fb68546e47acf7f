/*
 * Polls a service against a deadline, with time and pauses taken from a replaceable clock.
 */
#include "wait_for_stop.h"

#include <thread>

namespace zemora {

WaitClock steadyWaitClock() {
    return {
        .now = [] { return std::chrono::steady_clock::now(); },
        .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
    };
}

void waitForStop(platform::Service& service, std::chrono::milliseconds timeout,
                 const WaitClock& clock) {
    const auto deadline = clock.now() + timeout;
    // A zero timeout returns without a query. With instant queries, 1000 ms means looks at 0, 300,
    // 600 and 900 and a return at 1200.
    while (clock.now() < deadline) {
        const auto status = service.queryStatus();
        if (!status || status->state == ServiceState::Stopped) {
            return;
        }
        clock.sleep(kStopPollInterval);
    }
}

}  // namespace zemora
