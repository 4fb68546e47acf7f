#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

// The app's source of time. Every wait of the app's logic goes through one of these, so that
// tests can run minutes of waiting in an instant on a clock of their own.
class Clock {
public:
    virtual ~Clock();

    // Monotonic time since an arbitrary start; only differences mean anything.
    virtual std::chrono::milliseconds now() const = 0;
    // Completes once `duration` has passed on this clock.
    virtual QCoro::Task<> delay(std::chrono::milliseconds duration) = 0;

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};
