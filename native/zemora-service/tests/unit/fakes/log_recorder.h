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
            std::lock_guard lock(mutex_);
            lines_.push_back(message);
        };
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zemora::test
