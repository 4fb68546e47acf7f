#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/pipe_listener.h"

namespace zemora {

// Splits what a client sends into request lines. The buffer starts at 64 KiB and grows to
// the 4 MiB limit when a line needs more; a line that does not fit in the limit with its line feed
// ends the reading as soon as the limit is reached, so it is never held whole.
class LineReader {
public:
    static constexpr std::size_t kInitialBuffer = 64 * 1024;
    // The longest request line, its line feed included.
    static constexpr std::size_t kMaxLine = 4 * 1024 * 1024;

    explicit LineReader(platform::PipeConnection& connection);

    // The next line without its line feed (a carriage return before it is left to the
    // decoder). A last line that the client ended by closing, without a line feed, counts too.
    // nullopt when reading has ended: the client closed, a read failed, or a line was too
    // long. The view is valid until the next call.
    std::optional<std::string_view> next();
    bool lineTooLong() const { return _tooLong; }

private:
    platform::PipeConnection& _connection;
    // Left uninitialised: a client that waits, as most do between connecting and sending,
    // keeps only the pages its bytes have touched resident, not the whole first buffer.
    std::unique_ptr<char[]> _buffer;
    std::size_t _capacity;
    std::size_t _start = 0;    // first byte of the line being read
    std::size_t _scanned = 0;  // bytes before this hold no line feed
    std::size_t _end = 0;      // end of the bytes read so far
    bool _ended = false;
    bool _tooLong = false;
};

}  // namespace zemora
