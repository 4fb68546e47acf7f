#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace zemora::devbackend {

using TimePoint = std::chrono::sys_seconds;

// The backend's "now": the wall clock plus an offset that tests move forward, so that code
// lifetimes, resend waits, plan periods and subscriptions run out without anyone waiting.
class Clock {
public:
    TimePoint now() const;
    void advance(std::chrono::seconds by);
    void reset();

private:
    std::atomic<std::int64_t> offsetSeconds_{0};
};

// The same time of day the given number of calendar months later; a day the month lacks
// becomes its last day (31 January plus one month is the end of February).
TimePoint addMonths(TimePoint time, int months);

// "2025-03-01T12:00:00Z": the form every time in the API's bodies takes.
std::string isoTime(TimePoint time);

}  // namespace zemora::devbackend
