#include "fakes/fake_pipe_connection.h"

#include <algorithm>
#include <cstring>

namespace zemora::test {

FakePipeConnection::~FakePipeConnection() {
    std::lock_guard lock(_record->mutex);
    _record->closed = true;
}

Result<std::size_t> FakePipeConnection::read(std::span<char> buffer) {
    {
        std::lock_guard lock(_record->mutex);
        if (_record->cancelled) {
            return fail("cancelled");
        }
    }
    // A cancel() from here on comes while the read is under way, and its bytes still count,
    // as with a real connection whose bytes had arrived.
    if (beforeRead) {
        beforeRead();
    }
    const std::size_t n = std::min({buffer.size(), _chunk, _input.size() - _at});
    if (n == 0 && readFailure) {
        return fail(*readFailure);
    }
    std::memcpy(buffer.data(), _input.data() + _at, n);
    _at += n;
    std::lock_guard lock(_record->mutex);
    _record->consumed = _at;
    return n;
}

Status FakePipeConnection::writeAll(std::string_view data) {
    std::lock_guard lock(_record->mutex);
    if (_record->cancelled) {
        return fail("cancelled");
    }
    ++_record->writes;
    if (failWritesFrom && _record->writes >= *failWritesFrom) {
        return fail("broken pipe");
    }
    _record->written.append(data);
    return {};
}

void FakePipeConnection::cancel() {
    std::lock_guard lock(_record->mutex);
    _record->cancelled = true;
}

}  // namespace zemora::test
