#include "line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zemora {

LineReader::LineReader(platform::PipeConnection& connection, std::chrono::milliseconds lineDeadline,
                       LineBufferPool* largeBuffers)
    : connection_(connection),
      lineDeadline_(lineDeadline),
      largeBuffers_(largeBuffers != nullptr && largeBuffers->bufferSize() == kMaxLine ? largeBuffers
                                                                                      : nullptr),
      buffer_(std::make_unique_for_overwrite<char[]>(kInitialBuffer)),
      capacity_(kInitialBuffer) {}

LineReader::~LineReader() {
    if (largeBuffers_ != nullptr && capacity_ == kMaxLine) {
        largeBuffers_->give(std::move(buffer_));
    }
}

std::optional<std::string_view> LineReader::take(bool wait) {
    wouldWait_ = false;
    for (;;) {
        char* const begin = buffer_.get();
        // memchr: a 4 MiB start request is scanned whole, and std::find goes byte by byte.
        const void* lf = std::memchr(begin + scanned_, '\n', end_ - scanned_);
        if (lf != nullptr) {
            const std::size_t lineStart = start_;
            const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
            start_ = scanned_ = lineEnd + 1;
            // Bytes after the line feed begin the next line; they came no later than now.
            lineBegan_ =
                start_ < end_ ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
            return std::string_view(begin + lineStart, lineEnd - lineStart);
        }
        scanned_ = end_;
        if (tooLong_ || end_ - start_ >= kMaxLine) {
            // Even its line feed would not fit: the connection is given up here.
            tooLong_ = true;
            return std::nullopt;
        }
        if (ended_) {
            if (start_ == end_) {
                return std::nullopt;
            }
            const std::size_t lineStart = start_;
            start_ = scanned_ = end_;
            return std::string_view(begin + lineStart, end_ - lineStart);
        }
        if (start_ > 0) {
            std::copy(begin + start_, begin + end_, begin);
            end_ -= start_;
            scanned_ -= start_;
            start_ = 0;
        }
        if (end_ == capacity_) {
            // A line that outgrows the first buffer is a start request with a large
            // configuration: go to the limit at once, rather than copy the line through every
            // size in between. The pages beyond what has arrived stay untouched.
            const std::size_t larger = kMaxLine;
            auto grown = largeBuffers_ != nullptr ? largeBuffers_->take()
                                                  : std::make_unique_for_overwrite<char[]>(larger);
            std::copy(begin, begin + end_, grown.get());
            buffer_ = std::move(grown);
            capacity_ = larger;
        }
        Result<std::size_t> got;
        if (wait) {
            got = readMore();
        } else {
            auto arrived =
                connection_.readArrived(std::span<char>(buffer_.get() + end_, capacity_ - end_));
            if (arrived && !*arrived) {
                wouldWait_ = true;
                return std::nullopt;
            }
            got = arrived ? Result<std::size_t>(**arrived)
                          : Result<std::size_t>(std::unexpected(arrived.error()));
        }
        if (!got) {
            return std::nullopt;  // a failed read ends the connection; a partial line is lost
        }
        if (*got > 0 && !lineBegan_) {
            lineBegan_ = std::chrono::steady_clock::now();
        }
        if (*got == 0) {
            ended_ = true;
        }
        end_ += got.value_or(0);
    }
}

bool LineReader::needsInput() const {
    if (ended_ || tooLong_) {
        return false;
    }
    return std::memchr(buffer_.get() + scanned_, '\n', end_ - scanned_) == nullptr;
}

Result<std::size_t> LineReader::readMore() {
    const std::span<char> room(buffer_.get() + end_, capacity_ - end_);
    if (!lineBegan_) {
        return connection_.read(room);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        *lineBegan_ + lineDeadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        timedOut_ = true;
        return fail("the request line took too long");
    }
    auto got = connection_.readWithin(room, left);
    if (!got && std::chrono::steady_clock::now() >= *lineBegan_ + lineDeadline_) {
        timedOut_ = true;
    }
    return got;
}

}  // namespace zemora
