/*
 * Keeps waiting coroutines in an unsorted list and resumes them by moving a counter, without real
 * waiting. delay() adds to the list, and advance() empties it through fireNext() up to its target
 * time.
 */
#include "support/virtual_clock.h"

#include <algorithm>

QCoro::Task<> VirtualClock::delay(std::chrono::milliseconds duration) {
    // A negative duration counts as zero, and even then the caller suspends until its timer is
    // fired.
    co_await Sleep{*this, now_ + std::max(duration, std::chrono::milliseconds(0))};
}

std::vector<VirtualClock::Timer>::iterator VirtualClock::earliest() {
    return std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
}

std::optional<std::chrono::milliseconds> VirtualClock::nextDue() const {
    if (timers_.empty()) {
        return std::nullopt;
    }
    return const_cast<VirtualClock*>(this)->earliest()->due;
}

bool VirtualClock::fireNext() {
    if (timers_.empty()) {
        return false;
    }
    const auto next = earliest();
    // Copied and erased before the resume, because the waiter may register a new timer and so
    // invalidate the iterator.
    const Timer timer = *next;
    timers_.erase(next);
    now_ = std::max(now_, timer.due);
    timer.waiter.resume();
    return true;
}

void VirtualClock::advance(std::chrono::milliseconds duration) {
    const std::chrono::milliseconds target = now_ + duration;
    // Looks up the earliest timer afresh each round: in an advance by 10 ms from 0, a waiter due
    // at 4 that then waits 5 more is due at 9 and still fires.
    while (!timers_.empty() && earliest()->due <= target) {
        fireNext();
    }
    now_ = target;
}
