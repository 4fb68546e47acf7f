/*
 * Measures time from this object's construction, not from a calendar date, and suspends delays
 * without blocking the event loop.
 */
#include "core/system_clock.h"

#include <qcoro/qcorotimer.h>

SystemClock::SystemClock() {
    elapsed_.start();
}

std::chrono::milliseconds SystemClock::now() const {
    return std::chrono::milliseconds(elapsed_.elapsed());
}

QCoro::Task<> SystemClock::delay(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}
