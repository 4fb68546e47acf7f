#include "local_time.h"

#include <mutex>

namespace zemora {

std::tm localTime(std::chrono::system_clock::time_point when) {
    static std::mutex bufferLock;  // guards the C library's one buffer, nothing of ours
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::lock_guard lock(bufferLock);
    const std::tm* local = std::localtime(&seconds);
    return local ? *local : std::tm{};
}

}  // namespace zemora
