/*
 * Polls an account on a clock until a plan turns active or time runs out. start() launches the
 * _ticks() loop, which launches a _poll() per interval; each poll decides the phase after its
 * refresh. Both are coroutines that can resume after this object is gone, so they recheck a
 * guarded pointer after waiting. The clock is held by reference and must outlive them.
 */
#include "components/free_plan_wait.h"

#include <QPointer>

FreePlanWait::FreePlanWait(Clock& clock, Refresh refresh, FreePlanActive freePlanActive,
                           QObject* parent)
    : QObject(parent),
      clock_(clock),
      refresh_(std::move(refresh)),
      freePlanActive_(std::move(freePlanActive)) {}

void FreePlanWait::start() {
    if (started_) {
        return;
    }
    started_ = true;
    openedAt_ = clock_.now();
    polling_ = true;
    own(_ticks(timerGeneration_));
}

void FreePlanWait::stop() {
    stopped_ = true;
    cancelTimer();
}

QCoro::Task<> FreePlanWait::_ticks(std::uint64_t timerGeneration) {
    const QPointer<FreePlanWait> self(this);
    Clock& clock = clock_;
    while (true) {
        co_await clock.delay(pollInterval);
        // The loop keeps the generation it was started with: started at 0, it ends on its next
        // wake-up once cancelTimer() has moved the count to 1.
        if (!self || self->timerGeneration_ != timerGeneration) {
            co_return;
        }
        // A tick does not wait for the poll before it: a refresh slower than the interval
        // overlaps the next one.
        self->own(self->_poll());
    }
}

QCoro::Task<> FreePlanWait::_poll() {
    const QPointer<FreePlanWait> self(this);
    Clock& clock = clock_;
    try {
        co_await refresh_();
    } catch (...) {
        // A failed refresh is silent; the next tick tries again.
    }
    // Polls can overlap, so another may have confirmed meanwhile. A timed-out phase is let
    // through, so a refresh still under way at that point can yet confirm.
    if (!self || self->stopped_ || self->phase_ == Phase::confirmed) {
        co_return;
    }
    // Checked before the time limit, so a plan found active late still confirms.
    if (self->freePlanActive_()) {
        self->cancelTimer();
        self->setPhase(Phase::confirmed);
        co_await clock.delay(closeDelay);
        if (self && !self->stopped_) {
            // The sheet may have closed or been destroyed during the delay, hence the second
            // check.
            emit self->closeRequested();
        }
    } else if (clock.now() - self->openedAt_ > giveUpAfter) {
        self->cancelTimer();
        self->setPhase(Phase::timedOut);
    }
}

void FreePlanWait::cancelTimer() {
    if (polling_) {
        polling_ = false;
        ++timerGeneration_;
    }
}

void FreePlanWait::setPhase(Phase phase) {
    if (phase_ == phase) {
        return;
    }
    phase_ = phase;
    emit phaseChanged();
}

void FreePlanWait::own(QCoro::Task<> task) {
    // Dropping finished tasks at each addition keeps the list from growing with every poll.
    std::erase_if(background_, [](const QCoro::Task<>& kept) { return kept.isReady(); });
    if (!task.isReady()) {
        background_.push_back(std::move(task));
    }
}

FreePlanWaitContent FreePlanWaitContent::of(FreePlanWait::Phase phase,
                                            const AppLocalizations& texts) {
    switch (phase) {
        case FreePlanWait::Phase::confirmed:
            return {.icon = QStringLiteral("check"),
                    .title = texts.freePlanConfirmed(),
                    .body = {},
                    .showCancel = false};
        case FreePlanWait::Phase::timedOut:
            return {.icon = QStringLiteral("clock"),
                    .title = texts.freePlanTimedOut(),
                    .body = {},
                    .showCancel = true};
        case FreePlanWait::Phase::waiting:
            break;
    }
    return {.icon = QStringLiteral("progress"),
            .title = texts.freePlanWaitingTitle(),
            .body = texts.freePlanWaitingBody(),
            .showCancel = true};
}
