#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <cstdint>
#include <vector>

#include "core/clock.h"

// The seconds until another e-mail code may be asked for, counted down once a second on the
// app's clock. Starting again replaces a countdown under way.
class ResendCountdown : public QObject {
    Q_OBJECT

public:
    explicit ResendCountdown(Clock& clock, QObject* parent = nullptr);

    int seconds() const { return seconds_; }
    bool running() const { return running_; }

    void start(int seconds);
    void cancel();

signals:
    void secondsChanged();

private:
    QCoro::Task<> _tick(std::uint64_t generation);
    void setSeconds(int seconds);
    void own(QCoro::Task<> task);

    Clock& clock_;
    int seconds_ = 0;
    bool running_ = false;
    std::uint64_t generation_ = 0;
    std::vector<QCoro::Task<>> background_;
};
