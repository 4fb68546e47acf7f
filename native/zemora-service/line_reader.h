#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "error.h"
#include "line_buffer_pool.h"
#include "platform/pipe_listener.h"

namespace zemora {

// Splits what a client sends into request lines. The buffer starts at 64 KiB and grows to
// the 4 MiB limit when a line needs more; a line that does not fit in the limit with its line feed
// ends the reading as soon as the limit is reached, so it is never held whole. A line that has
// begun must end within lineDeadline, or the reading ends too; a client may wait as long as
// it likes between lines. The buffer of the limit's size comes from largeBuffers, when there is
// one, and goes back to it when the reader ends.
class LineReader {
public:
    static constexpr std::size_t kInitialBuffer = 64 * 1024;
    // The longest request line, its line feed included.
    static constexpr std::size_t kMaxLine = 4 * 1024 * 1024;

    LineReader(platform::PipeConnection& connection, std::chrono::milliseconds lineDeadline,
               LineBufferPool* largeBuffers = nullptr);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line feed (a carriage return before it is left to the
    // decoder). A last line that the client ended by closing, without a line feed, counts too.
    // nullopt when reading has ended: the client closed, a read failed, a line was too long
    // or took too long. The view is valid until the next call.
    std::optional<std::string_view> next() { return take(true); }
    // next() that never waits: it reads only what has already arrived. nullopt with
    // wouldWait() when no whole line has; reading has ended when it is nullopt otherwise. The
    // line deadline is not checked here: it is the waiting next()'s.
    std::optional<std::string_view> nextArrived() { return take(false); }
    // Whether the last nextArrived() stopped because the rest has not arrived yet.
    bool wouldWait() const { return wouldWait_; }
    // Whether some of a line has arrived, and not yet its end.
    bool holdsPartialLine() const { return start_ < end_ && needsInput(); }
    // Whether next() has to read from the connection, that is wait for the client: no whole
    // line is buffered, and the client has not ended its input.
    bool needsInput() const;
    bool lineTooLong() const { return tooLong_; }
    bool lineTimedOut() const { return timedOut_; }

private:
    std::optional<std::string_view> take(bool wait);
    // The next read: unbounded while no line has begun, bounded by what is left of the
    // deadline of the line that has.
    Result<std::size_t> readMore();

    platform::PipeConnection& connection_;
    const std::chrono::milliseconds lineDeadline_;
    LineBufferPool* const largeBuffers_;
    // When the first byte of the line being read arrived; unset between lines.
    std::optional<std::chrono::steady_clock::time_point> lineBegan_;
    bool timedOut_ = false;
    // Left uninitialised: a client that waits, as most do between connecting and sending,
    // keeps only the pages its bytes have touched resident, not the whole first buffer.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t start_ = 0;    // first byte of the line being read
    std::size_t scanned_ = 0;  // bytes before this hold no line feed
    std::size_t end_ = 0;      // end of the bytes read so far
    bool ended_ = false;
    bool tooLong_ = false;
    bool wouldWait_ = false;
};

}  // namespace zemora
