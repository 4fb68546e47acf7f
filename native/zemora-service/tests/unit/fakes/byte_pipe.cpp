/*
 * One mutex and one condition variable serve both directions: writes fill a buffer that reads
 * drain, while replies collect in a separate string. Each change that can let a blocked read or
 * reply go on is made under the mutex and then announced to all waiters. The closed, failed and
 * cancelled states are never reset, so they also decide later reads.
 */
#include "fakes/byte_pipe.h"

#include <algorithm>
#include <cstring>

namespace zemora::test {

void BytePipe::write(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    bytes_.append(bytes);
    changed_.notify_all();
}

void BytePipe::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void BytePipe::failReads(std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
    changed_.notify_all();
}

Result<std::size_t> BytePipe::read(std::span<char> buffer) {
    std::unique_lock lock(mutex_);
    ++readersWaiting_;
    changed_.wait(lock, [&] { return !bytes_.empty() || closed_ || failure_ || cancelled_; });
    --readersWaiting_;
    if (cancelled_) {
        return fail("cancelled");
    }
    // Buffered bytes come before a failure or the end, but not before a cancel: after writing
    // "hello" and then failReads(), reads with a 2-byte buffer give 2, 2, 1 and then the failure.
    if (!bytes_.empty()) {
        const std::size_t n = std::min(buffer.size(), bytes_.size());
        std::memcpy(buffer.data(), bytes_.data(), n);
        bytes_.erase(0, n);
        return n;
    }
    if (failure_) {
        return fail(*failure_);
    }
    return std::size_t{0};
}

Result<std::size_t> BytePipe::readWithin(std::span<char> buffer, std::chrono::milliseconds limit) {
    {
        // The lock has to end with this block, because read() locks the same non-recursive mutex.
        std::unique_lock lock(mutex_);
        ++readersWaiting_;
        const bool woke = changed_.wait_for(
            lock, limit, [&] { return !bytes_.empty() || closed_ || failure_ || cancelled_; });
        --readersWaiting_;
        if (!woke) {
            return fail("timed out");
        }
    }
    return read(buffer);
}

bool BytePipe::readerWaiting() {
    std::lock_guard lock(mutex_);
    return readersWaiting_ > 0;
}

Status BytePipe::reply(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    ++repliesWaiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !repliesHeld_ || cancelled_; });
    --repliesWaiting_;
    if (cancelled_) {
        return fail("cancelled");
    }
    replies_.append(bytes);
    return {};
}

void BytePipe::holdReplies() {
    std::lock_guard lock(mutex_);
    repliesHeld_ = true;
}

void BytePipe::releaseReplies() {
    std::lock_guard lock(mutex_);
    repliesHeld_ = false;
    changed_.notify_all();
}

bool BytePipe::replyWaiting() {
    std::lock_guard lock(mutex_);
    // A released reply stays counted until its thread wakes, so the held flag is checked as well.
    return repliesHeld_ && repliesWaiting_ > 0;
}

void BytePipe::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

bool BytePipe::cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

std::string BytePipe::replies() {
    std::lock_guard lock(mutex_);
    return replies_;
}

bool BytePipe::readerClosed() {
    std::lock_guard lock(mutex_);
    return readerClosed_;
}

void BytePipe::closeReader() {
    std::lock_guard lock(mutex_);
    readerClosed_ = true;
}

Result<std::size_t> ChunkedStream::read(std::span<char> buffer) {
    // With 10 bytes, a chunk of 4 and a large buffer, reads give 4, 4, 2 and then 0 for the end.
    const std::size_t n = std::min({buffer.size(), chunk_, bytes_.size() - at_});
    std::memcpy(buffer.data(), bytes_.data() + at_, n);
    at_ += n;
    return n;
}

}  // namespace zemora::test
