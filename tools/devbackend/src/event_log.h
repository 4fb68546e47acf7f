#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

namespace zemora::devbackend {

// The stand-in's log: whole lines, flushed at once, so that a test or a person reading the
// stream sees every request and every code as soon as it happens.
class EventLog {
public:
    explicit EventLog(std::ostream& out) : out_(out) {}

    void line(std::string_view text);

private:
    std::mutex mutex_;
    std::ostream& out_;
};

}  // namespace zemora::devbackend
