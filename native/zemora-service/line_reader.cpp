#include "line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zemora {

LineReader::LineReader(platform::PipeConnection& connection, std::chrono::milliseconds lineDeadline,
                       LineBufferPool* largeBuffers)
    : _connection(connection),
      lineDeadline_(lineDeadline),
      largeBuffers_(largeBuffers != nullptr && largeBuffers->bufferSize() == kMaxLine ? largeBuffers
                                                                                      : nullptr),
      _buffer(std::make_unique_for_overwrite<char[]>(kInitialBuffer)),
      _capacity(kInitialBuffer) {}

LineReader::~LineReader() {
    if (largeBuffers_ != nullptr && _capacity == kMaxLine) {
        largeBuffers_->give(std::move(_buffer));
    }
}

std::optional<std::string_view> LineReader::next() {
    for (;;) {
        char* const begin = _buffer.get();
        // memchr: a 4 MiB start request is scanned whole, and std::find goes byte by byte.
        const void* lf = std::memchr(begin + _scanned, '\n', _end - _scanned);
        if (lf != nullptr) {
            const std::size_t lineStart = _start;
            const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
            _start = _scanned = lineEnd + 1;
            // Bytes after the line feed begin the next line; they came no later than now.
            lineBegan_ =
                _start < _end ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
            return std::string_view(begin + lineStart, lineEnd - lineStart);
        }
        _scanned = _end;
        if (_tooLong || _end - _start >= kMaxLine) {
            // Even its line feed would not fit: the connection is given up here.
            _tooLong = true;
            return std::nullopt;
        }
        if (_ended) {
            if (_start == _end) {
                return std::nullopt;
            }
            const std::size_t lineStart = _start;
            _start = _scanned = _end;
            return std::string_view(begin + lineStart, _end - lineStart);
        }
        if (_start > 0) {
            std::copy(begin + _start, begin + _end, begin);
            _end -= _start;
            _scanned -= _start;
            _start = 0;
        }
        if (_end == _capacity) {
            // A line that outgrows the first buffer is a start request with a large
            // configuration: go to the limit at once, rather than copy the line through every
            // size in between. The pages beyond what has arrived stay untouched.
            const std::size_t larger = kMaxLine;
            auto grown = largeBuffers_ != nullptr ? largeBuffers_->take()
                                                  : std::make_unique_for_overwrite<char[]>(larger);
            std::copy(begin, begin + _end, grown.get());
            _buffer = std::move(grown);
            _capacity = larger;
        }
        const auto got = readMore();
        if (!got) {
            return std::nullopt;  // a failed read ends the connection; a partial line is lost
        }
        if (*got > 0 && !lineBegan_) {
            lineBegan_ = std::chrono::steady_clock::now();
        }
        if (*got == 0) {
            _ended = true;
        }
        _end += got.value_or(0);
    }
}

bool LineReader::needsInput() const {
    if (_ended || _tooLong) {
        return false;
    }
    return std::memchr(_buffer.get() + _scanned, '\n', _end - _scanned) == nullptr;
}

Result<std::size_t> LineReader::readMore() {
    const std::span<char> room(_buffer.get() + _end, _capacity - _end);
    if (!lineBegan_) {
        return _connection.read(room);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        *lineBegan_ + lineDeadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        timedOut_ = true;
        return fail("the request line took too long");
    }
    auto got = _connection.readWithin(room, left);
    if (!got && std::chrono::steady_clock::now() >= *lineBegan_ + lineDeadline_) {
        timedOut_ = true;
    }
    return got;
}

}  // namespace zemora
