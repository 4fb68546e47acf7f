#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "log.h"

namespace zemora::test {

// Collects what the code under test logs, from any thread.
class LogRecorder {
public:
    Logf logf() {
        return [this](const std::string& message) {
            std::lock_guard lock(_mutex);
            _lines.push_back(message);
        };
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(_mutex);
        return _lines;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace zemora::test
