/*
 * Plays a client from a fixed input string and notes what is done to the connection in a record
 * that outlives it. Both kinds of read go through one bounded read that advances a shared
 * position, and partial writes go through the full write, so counting and failure rules stay in
 * one place. The record's mutex covers the record alone, not the position or the public settings.
 */
#include "fakes/fake_pipe_connection.h"

#include <algorithm>
#include <cstring>

namespace zemora::test {

FakePipeConnection::~FakePipeConnection() {
    std::lock_guard lock(record_->mutex);
    record_->closed = true;
}

Result<std::size_t> FakePipeConnection::read(std::span<char> buffer) {
    return readUpTo(buffer, input_.size());
}

Result<std::size_t> FakePipeConnection::readUpTo(std::span<char> buffer, std::size_t end) {
    {
        std::lock_guard lock(record_->mutex);
        if (record_->cancelled) {
            return fail("cancelled");
        }
    }
    // A cancel() from here on comes while the read is under way, and its bytes still count,
    // as with a real connection whose bytes had arrived.
    if (beforeRead) {
        // Runs without the record's mutex, so the callback may call cancel(), which locks it.
        beforeRead();
    }
    const std::size_t n = std::min({buffer.size(), chunk_, end - at_});
    if (n == 0 && readFailure) {
        return fail(*readFailure);
    }
    std::memcpy(buffer.data(), input_.data() + at_, n);
    at_ += n;
    std::lock_guard lock(record_->mutex);
    record_->consumed = at_;
    return n;
}

Status FakePipeConnection::writeAll(std::string_view data) {
    std::lock_guard lock(record_->mutex);
    if (record_->cancelled) {
        return fail("cancelled");
    }
    // Counted before the check: with failWritesFrom at 2 the first write is recorded, and the
    // second and later ones fail without being recorded.
    ++record_->writes;
    if (failWritesFrom && record_->writes >= *failWritesFrom) {
        return fail("broken pipe");
    }
    record_->written.append(data);
    return {};
}

Result<std::optional<std::size_t>> FakePipeConnection::readArrived(std::span<char> buffer) {
    if (!arrived) {
        return std::optional<std::size_t>{};
    }
    const std::size_t until = std::min(*arrived, input_.size());
    // An empty optional means a read would wait, while 0 means the end. With 10 bytes of input, 6
    // arrived and a chunk of 4, calls give 4, 2 and then empty.
    if (at_ == until && !(until == input_.size() && endArrived)) {
        std::lock_guard lock(record_->mutex);
        if (record_->cancelled) {
            return fail("cancelled");
        }
        return std::optional<std::size_t>{};
    }
    auto got = readUpTo(buffer, until);
    if (!got) {
        return std::unexpected(got.error());
    }
    return std::optional<std::size_t>(*got);
}

Result<std::size_t> FakePipeConnection::writeWhatFits(std::string_view data) {
    std::size_t fits = 0;
    {
        std::lock_guard lock(record_->mutex);
        if (record_->cancelled) {
            return fail("cancelled");
        }
        fits = std::min(data.size(), roomForWrites);
    }
    // A full client buffer returns before writeAll(), so it does not count as a write.
    if (fits == 0) {
        return std::size_t{0};
    }
    if (const auto written = writeAll(data.substr(0, fits)); !written) {
        return std::unexpected(written.error());
    }
    roomForWrites -= fits;
    return fits;
}

void FakePipeConnection::cancel() {
    std::lock_guard lock(record_->mutex);
    record_->cancelled = true;
}

}  // namespace zemora::test
