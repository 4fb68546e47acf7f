#include "event_log.h"

namespace zemora::devbackend {

void EventLog::line(std::string_view text) {
    std::lock_guard lock(_mutex);
    _out << text << '\n';
    _out.flush();
}

}  // namespace zemora::devbackend
