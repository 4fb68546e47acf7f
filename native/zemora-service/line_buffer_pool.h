#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace zemora {

// Keeps the large line buffer of a connection that has ended for the next connection whose
// line outgrows its first buffer. A fresh buffer's pages are mapped on first touch, one fault
// per page as the line arrives: for a line at the 4 MiB limit that cost more than reading it
// (about 12 ms here against 2 ms). A kept buffer holds the pages its largest line touched, so
// the service stays that much larger after such a line; one buffer is kept, not one per
// connection.
class LineBufferPool {
public:
    explicit LineBufferPool(std::size_t bufferSize) : bufferSize_(bufferSize) {}

    std::size_t bufferSize() const { return bufferSize_; }
    // A buffer of bufferSize() bytes, the kept one if there is one; its bytes are unspecified.
    std::unique_ptr<char[]> take();
    // Keeps the buffer (of bufferSize() bytes) unless one is kept already.
    void give(std::unique_ptr<char[]> buffer);

private:
    const std::size_t bufferSize_;
    std::mutex mu_;
    std::unique_ptr<char[]> kept_;
};

}  // namespace zemora
