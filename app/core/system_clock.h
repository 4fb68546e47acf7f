#pragma once

#include <QElapsedTimer>

#include "core/clock.h"

// Real time: the event loop's timers.
class SystemClock final : public Clock {
public:
    SystemClock();

    std::chrono::milliseconds now() const override;
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;

private:
    QElapsedTimer elapsed_;
};
