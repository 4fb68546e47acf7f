#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace zemora {

// The log ring: the most recent output lines of the tunnel program, oldest first, shared by
// every run of the process and never cleared. Lines are kept as the raw bytes the program
// wrote; the response encoder makes them valid UTF-8 when they leave the service.
class RingBuffer {
public:
    // Longest line drain() takes, without its line feed; a longer one is read to its end and
    // dropped.
    static constexpr std::size_t kMaxLine = 65536;
    static constexpr std::size_t kInitialBuffer = 4096;

    // capacity must be at least 1 (std::invalid_argument otherwise).
    explicit RingBuffer(std::size_t capacity);

    void add(std::string line);
    // Reads the stream line by line into the ring until it ends or a read fails, then closes
    // it (by destroying it). Lines longer than kMaxLine are skipped whole. Runs on a thread
    // of its own.
    void drain(std::unique_ptr<platform::ReadStream> stream);
    std::vector<std::string> snapshot() const;
    std::size_t capacity() const { return n_; }

private:
    mutable std::mutex mu_;
    std::deque<std::string> lines_;
    std::size_t n_;
};

}  // namespace zemora
