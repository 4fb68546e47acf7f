#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/clock.h"
#include "l10n/app_localizations.h"

// The wait for the Telegram bot's confirmation of a free plan claim: every 3 seconds it
// refreshes the account status and looks whether the free plan has turned active. Once it
// has, the wait is confirmed and asks to be closed 1.4 seconds later; a poll that ends more
// than 180 seconds after the start without it gives up. Stopping (the sheet closed in any
// way) ends the polling at once and cancels the close request.
class FreePlanWait : public QObject {
    Q_OBJECT

public:
    enum class Phase { waiting, confirmed, timedOut };
    Q_ENUM(Phase)

    // Reloads the account status; its failures are ignored.
    using Refresh = std::function<QCoro::Task<>()>;
    // Whether the account status now holds an active free plan.
    using FreePlanActive = std::function<bool()>;

    static constexpr std::chrono::milliseconds pollInterval{3000};
    static constexpr std::chrono::milliseconds giveUpAfter{180000};
    static constexpr std::chrono::milliseconds closeDelay{1400};

    FreePlanWait(Clock& clock, Refresh refresh, FreePlanActive freePlanActive,
                 QObject* parent = nullptr);

    // Remembers the time and starts the polling; only the first call counts.
    void start();
    // No further poll; a poll under way changes nothing when it ends, and no close follows.
    void stop();

    Phase phase() const { return phase_; }
    // Whether another poll is still due.
    bool polling() const { return polling_; }

signals:
    void phaseChanged();
    void closeRequested();

private:
    QCoro::Task<> _ticks(std::uint64_t timerGeneration);
    QCoro::Task<> _poll();
    void cancelTimer();
    void setPhase(Phase phase);
    // Keeps `task` until it has ended, so that every poll has an owner.
    void own(QCoro::Task<> task);

    Clock& clock_;
    Refresh refresh_;
    FreePlanActive freePlanActive_;
    Phase phase_ = Phase::waiting;
    bool started_ = false;
    bool stopped_ = false;
    bool polling_ = false;
    std::chrono::milliseconds openedAt_{0};
    // Moves on when the timer is cancelled, so that a tick already due does nothing.
    std::uint64_t timerGeneration_ = 0;
    std::vector<QCoro::Task<>> background_;
};

// What the waiting sheet shows in one phase.
struct FreePlanWaitContent {
    // "progress", "check" or "clock".
    QString icon;
    QString title;
    // Empty when the phase has no body.
    QString body;
    bool showCancel = true;

    static FreePlanWaitContent of(FreePlanWait::Phase phase, const AppLocalizations& texts);
};
