#include "ring.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zemora {
namespace {

// The first line feed in [begin, end), or end. memchr: this scan runs over every byte the
// tunnel program prints, and std::find does not use the library's vectorised search.
const char* findLineFeed(const char* begin, const char* end) {
    const void* found = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

std::string withoutCarriageReturn(const char* begin, const char* end) {
    if (end != begin && *(end - 1) == '\r') {
        --end;
    }
    return std::string(begin, end);
}

}  // namespace

RingBuffer::RingBuffer(std::size_t capacity) : n_(capacity) {
    if (capacity < 1) {
        throw std::invalid_argument("a log ring holds at least one line");
    }
}

void RingBuffer::add(std::string line) {
    std::lock_guard lock(mu_);
    if (lines_.size() >= n_) {
        lines_.pop_front();
    }
    lines_.push_back(std::move(line));
}

std::vector<std::string> RingBuffer::snapshot() const {
    std::lock_guard lock(mu_);
    return {lines_.begin(), lines_.end()};
}

void RingBuffer::drain(std::unique_ptr<platform::ReadStream> stream) {
    if (!stream) {
        return;
    }
    // The line being assembled sits at [0, used) of buffer. The buffer doubles up to room
    // for kMaxLine bytes and the line feed that ends them, so no line grows past that.
    // A longer line is read on and thrown away up to its line feed: the stream is never
    // closed early, because a tunnel program whose output pipe closes dies of SIGPIPE.
    constexpr std::size_t kLargestBuffer = kMaxLine + 1;
    std::vector<char> buffer(kInitialBuffer);
    std::size_t used = 0;
    bool discarding = false;
    for (;;) {
        if (used == buffer.size()) {
            if (buffer.size() >= kLargestBuffer) {
                discarding = true;
                used = 0;
            } else {
                buffer.resize(std::min(buffer.size() * 2, kLargestBuffer));
            }
        }
        const auto got = stream->read(std::span(buffer.data() + used, buffer.size() - used));
        if (!got || *got == 0) {
            if (used > 0 && !discarding) {
                add(withoutCarriageReturn(buffer.data(), buffer.data() + used));
            }
            return;
        }
        const char* scanFrom = buffer.data() + used;
        used += *got;
        const char* lineStart = buffer.data();
        const char* end = buffer.data() + used;
        for (const char* lf = findLineFeed(scanFrom, end); lf != end;
             lf = findLineFeed(lineStart, end)) {
            if (discarding) {
                discarding = false;  // the over-long line ends here; the next one is kept
            } else {
                add(withoutCarriageReturn(lineStart, lf));
            }
            lineStart = lf + 1;
        }
        if (discarding) {
            used = 0;
        } else if (lineStart != buffer.data()) {
            std::copy(lineStart, end, buffer.data());
            used = static_cast<std::size_t>(end - lineStart);
        }
    }
}

}  // namespace zemora
