/*
 * Supplies the backend's time in whole seconds and the calendar arithmetic and text form built on
 * it. Only the offset is stored, and it is atomic, so now, advance and reset may be called from
 * several threads without a lock.
 */
#include "clock.h"

#include <cstdio>

namespace zemora::devbackend {

TimePoint Clock::now() const {
    auto wall = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return wall + std::chrono::seconds(offsetSeconds_.load());
}

void Clock::advance(std::chrono::seconds by) {
    offsetSeconds_ += by.count();
}

void Clock::reset() {
    offsetSeconds_ = 0;
}

TimePoint addMonths(TimePoint time, int months) {
    // Flooring rounds down even before 1970, so the time of day is never negative.
    auto day = std::chrono::floor<std::chrono::days>(time);
    auto timeOfDay = time - day;
    std::chrono::year_month_day date{day};
    date += std::chrono::months(months);
    // Adding months keeps the day number: 31 March plus one month gives 31 April, which is not a
    // date, and becomes 30 April.
    if (!date.ok()) {
        date = std::chrono::year_month_day_last(date.year(),
                                                std::chrono::month_day_last(date.month()));
    }
    return std::chrono::sys_days(date) + timeOfDay;
}

std::string isoTime(TimePoint time) {
    auto day = std::chrono::floor<std::chrono::days>(time);
    std::chrono::year_month_day date{day};
    std::chrono::hh_mm_ss clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

}  // namespace zemora::devbackend
