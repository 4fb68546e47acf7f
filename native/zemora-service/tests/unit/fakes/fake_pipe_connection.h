#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/pipe_listener.h"

namespace zemora::test {

// What one fake client sent and what the server did with the connection; shared with the
// test so that it can be read after the server dropped the connection.
struct ConnectionRecord {
    std::mutex mutex;
    std::string written;
    std::size_t consumed = 0;  // bytes of the input the server has read
    bool closed = false;       // the server destroyed the connection
    bool cancelled = false;    // cancel() was called; every read and write fails from then on
    int writes = 0;
};

// A client connection over fixed input: reads hand it out in pieces of at most chunk bytes,
// then report the end (or a failure, when readFailure is set). Writes are recorded, or fail
// from the failWritesFrom-th write on (counting from 1). beforeRead, when set, runs at the
// start of every read, which lets a test act at the moment the server reads.
class FakePipeConnection : public platform::PipeConnection {
public:
    FakePipeConnection(std::string input, std::shared_ptr<ConnectionRecord> record,
                       std::size_t chunk = 1000)
        : input_(std::move(input)), chunk_(chunk), record_(std::move(record)) {}
    ~FakePipeConnection() override;

    Result<std::size_t> read(std::span<char> buffer) override;
    // The input is all there from the start, so nothing is ever waited for.
    Result<std::size_t> readWithin(std::span<char> buffer, std::chrono::milliseconds) override {
        return read(buffer);
    }
    Status writeAll(std::string_view data) override;
    // Only with arrived set: the connection then tells what has arrived without waiting.
    Result<std::optional<std::size_t>> readArrived(std::span<char> buffer) override;
    // Takes what roomForWrites leaves, and records it as writeAll() does.
    Result<std::size_t> writeWhatFits(std::string_view data) override;
    void cancel() override;

    std::optional<std::string> readFailure;
    std::optional<int> failWritesFrom;
    std::function<void()> beforeRead;
    // How many bytes of the input have arrived for readArrived(), which reports nothing more
    // (the read would wait) beyond them, unless all have arrived and endArrived says the
    // client's close has too. read() takes the rest as if it had waited for it. Unset: the
    // connection cannot tell, as on a platform without such reads.
    std::optional<std::size_t> arrived;
    bool endArrived = false;
    // How many bytes writeWhatFits() takes in all before the client's buffer is full.
    std::size_t roomForWrites = static_cast<std::size_t>(-1);

private:
    // read() of the input before end.
    Result<std::size_t> readUpTo(std::span<char> buffer, std::size_t end);

    std::string input_;
    std::size_t chunk_;
    std::size_t at_ = 0;
    std::shared_ptr<ConnectionRecord> record_;
};

}  // namespace zemora::test
