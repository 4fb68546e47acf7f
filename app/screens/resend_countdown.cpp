/*
 * Counts seconds down to zero on a Clock, with one coroutine for each start above zero. cancel
 * raises generation_, and a coroutine that wakes with an older number ends without changing
 * anything.
 */
#include "screens/resend_countdown.h"

#include <QPointer>
#include <chrono>

ResendCountdown::ResendCountdown(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void ResendCountdown::start(int seconds) {
    // An earlier tick still waiting would otherwise lower the new count too.
    cancel();
    setSeconds(seconds);
    if (seconds_ > 0) {
        running_ = true;
        own(_tick(generation_));
    }
}

// seconds_ keeps its value, so a cancelled countdown stays at the number it had reached.
void ResendCountdown::cancel() {
    running_ = false;
    ++generation_;
}

QCoro::Task<> ResendCountdown::_tick(std::uint64_t generation) {
    const QPointer<ResendCountdown> self(this);
    Clock& clock = clock_;
    while (true) {
        co_await clock.delay(std::chrono::seconds(1));
        if (!self || self->generation_ != generation) {
            co_return;
        }
        self->setSeconds(self->seconds_ - 1);
        if (self->seconds_ <= 0) {
            self->running_ = false;
            co_return;
        }
    }
}

void ResendCountdown::setSeconds(int seconds) {
    if (seconds_ == seconds) {
        return;
    }
    seconds_ = seconds;
    emit secondsChanged();
}

void ResendCountdown::own(QCoro::Task<> task) {
    std::erase_if(background_, [](const QCoro::Task<>& kept) { return kept.isReady(); });
    if (!task.isReady()) {
        background_.push_back(std::move(task));
    }
}
