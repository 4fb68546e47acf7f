#pragma once

#include <coroutine>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/clock.h"

// Time that moves only when a test says so. Waits register a timer and suspend; the test
// fires due timers in order of their due time (then of registration), each resumed at the
// moment it was due.
class VirtualClock final : public Clock {
public:
    std::chrono::milliseconds now() const override { return now_; }
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;

    int pendingTimers() const { return int(timers_.size()); }
    // When the earliest pending timer is due; none when nothing waits.
    std::optional<std::chrono::milliseconds> nextDue() const;
    // Moves time to the earliest pending timer and resumes its waiter; false when none waits.
    bool fireNext();
    // Moves time forward by `duration`, firing every timer due on the way, including timers
    // registered by the waiters it resumes.
    void advance(std::chrono::milliseconds duration);

private:
    struct Timer {
        std::chrono::milliseconds due;
        std::uint64_t order;
        std::coroutine_handle<> waiter;
    };
    struct Sleep {
        VirtualClock& clock;
        std::chrono::milliseconds due;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) {
            clock.timers_.push_back({due, clock.nextOrder_++, waiter});
        }
        void await_resume() const noexcept {}
    };
    std::vector<Timer>::iterator earliest();

    std::chrono::milliseconds now_{0};
    std::uint64_t nextOrder_ = 0;
    std::vector<Timer> timers_;
};
