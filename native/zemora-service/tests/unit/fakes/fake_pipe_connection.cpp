#include "fakes/fake_pipe_connection.h"

#include <algorithm>
#include <cstring>

namespace zemora::test {

FakePipeConnection::~FakePipeConnection() {
    std::lock_guard lock(record_->mutex);
    record_->closed = true;
}

Result<std::size_t> FakePipeConnection::read(std::span<char> buffer) {
    {
        std::lock_guard lock(record_->mutex);
        if (record_->cancelled) {
            return fail("cancelled");
        }
    }
    // A cancel() from here on comes while the read is under way, and its bytes still count,
    // as with a real connection whose bytes had arrived.
    if (beforeRead) {
        beforeRead();
    }
    const std::size_t n = std::min({buffer.size(), chunk_, input_.size() - at_});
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
    ++record_->writes;
    if (failWritesFrom && record_->writes >= *failWritesFrom) {
        return fail("broken pipe");
    }
    record_->written.append(data);
    return {};
}

void FakePipeConnection::cancel() {
    std::lock_guard lock(record_->mutex);
    record_->cancelled = true;
}

}  // namespace zemora::test
