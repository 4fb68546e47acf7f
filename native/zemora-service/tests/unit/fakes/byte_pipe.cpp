#include "fakes/byte_pipe.h"

#include <algorithm>
#include <cstring>

namespace zemora::test {

void BytePipe::write(std::string_view bytes) {
    std::lock_guard lock(_mutex);
    _bytes.append(bytes);
    _changed.notify_all();
}

void BytePipe::close() {
    std::lock_guard lock(_mutex);
    _closed = true;
    _changed.notify_all();
}

void BytePipe::failReads(std::string text) {
    std::lock_guard lock(_mutex);
    _failure = std::move(text);
    _changed.notify_all();
}

Result<std::size_t> BytePipe::read(std::span<char> buffer) {
    std::unique_lock lock(_mutex);
    ++readersWaiting_;
    _changed.wait(lock, [&] { return !_bytes.empty() || _closed || _failure || cancelled_; });
    --readersWaiting_;
    if (cancelled_) {
        return fail("cancelled");
    }
    if (!_bytes.empty()) {
        const std::size_t n = std::min(buffer.size(), _bytes.size());
        std::memcpy(buffer.data(), _bytes.data(), n);
        _bytes.erase(0, n);
        return n;
    }
    if (_failure) {
        return fail(*_failure);
    }
    return std::size_t{0};
}

Result<std::size_t> BytePipe::readWithin(std::span<char> buffer, std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(_mutex);
        ++readersWaiting_;
        const bool woke = _changed.wait_for(
            lock, limit, [&] { return !_bytes.empty() || _closed || _failure || cancelled_; });
        --readersWaiting_;
        if (!woke) {
            return fail("timed out");
        }
    }
    return read(buffer);
}

bool BytePipe::readerWaiting() {
    std::lock_guard lock(_mutex);
    return readersWaiting_ > 0;
}

Status BytePipe::reply(std::string_view bytes) {
    std::unique_lock lock(_mutex);
    ++repliesWaiting_;
    _changed.notify_all();
    _changed.wait(lock, [&] { return !repliesHeld_ || cancelled_; });
    --repliesWaiting_;
    if (cancelled_) {
        return fail("cancelled");
    }
    _replies.append(bytes);
    return {};
}

void BytePipe::holdReplies() {
    std::lock_guard lock(_mutex);
    repliesHeld_ = true;
}

void BytePipe::releaseReplies() {
    std::lock_guard lock(_mutex);
    repliesHeld_ = false;
    _changed.notify_all();
}

bool BytePipe::replyWaiting() {
    std::lock_guard lock(_mutex);
    return repliesHeld_ && repliesWaiting_ > 0;
}

void BytePipe::cancel() {
    std::lock_guard lock(_mutex);
    cancelled_ = true;
    _changed.notify_all();
}

bool BytePipe::cancelled() {
    std::lock_guard lock(_mutex);
    return cancelled_;
}

std::string BytePipe::replies() {
    std::lock_guard lock(_mutex);
    return _replies;
}

bool BytePipe::readerClosed() {
    std::lock_guard lock(_mutex);
    return _readerClosed;
}

void BytePipe::closeReader() {
    std::lock_guard lock(_mutex);
    _readerClosed = true;
}

Result<std::size_t> ChunkedStream::read(std::span<char> buffer) {
    const std::size_t n = std::min({buffer.size(), _chunk, _bytes.size() - _at});
    std::memcpy(buffer.data(), _bytes.data() + _at, n);
    _at += n;
    return n;
}

}  // namespace zemora::test
