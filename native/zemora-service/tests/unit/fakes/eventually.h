#pragma once

#include <chrono>
#include <thread>

namespace zemora::test {

// Polls condition until it holds or a generous deadline passes; for hand-offs to the
// supervisor's and the server's own threads, which take microseconds when things work.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zemora::test
