/*
 * Writes under a mutex, so lines from concurrent callers never mix.
 */
#include "event_log.h"

namespace zemora::devbackend {

void EventLog::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << text << '\n';
    out_.flush();
}

}  // namespace zemora::devbackend
