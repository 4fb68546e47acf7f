#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error.h"
#include "platform/child_process.h"
#include "platform/pipe_listener.h"

namespace zemora::test {

// An in-memory pipe: the test writes bytes and closes it (or makes reads fail); the reader
// blocks until there is something to read, like the real one.
class BytePipe {
public:
    void write(std::string_view bytes);
    void close();
    void failReads(std::string text);
    Result<std::size_t> read(std::span<char> buffer);
    // read() that fails with "timed out" when nothing comes within limit.
    Result<std::size_t> readWithin(std::span<char> buffer, std::chrono::milliseconds limit);
    // Whether a read is blocked waiting for bytes right now.
    bool readerWaiting();

    // What a server wrote back over a BytePipeConnection. While replies are held, a reply
    // waits (as a write to a client that does not read does) until they are released.
    Status reply(std::string_view bytes);
    std::string replies();
    void holdReplies();
    void releaseReplies();
    // Whether a reply is waiting for the release right now.
    bool replyWaiting();

    // The connection's cancel(): blocked and later reads and replies fail.
    void cancel();
    bool cancelled();

    // Whether the reading side has been closed (its stream destroyed).
    bool readerClosed();
    void closeReader();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string bytes_;
    std::string replies_;
    bool closed_ = false;
    bool readerClosed_ = false;
    std::optional<std::string> failure_;
    int readersWaiting_ = 0;
    bool repliesHeld_ = false;
    int repliesWaiting_ = 0;
    bool cancelled_ = false;
};

// The read end of a BytePipe as the platform's ReadStream; destroying it closes that end.
class PipeReadStream : public platform::ReadStream {
public:
    explicit PipeReadStream(std::shared_ptr<BytePipe> pipe) : pipe_(std::move(pipe)) {}
    ~PipeReadStream() override { pipe_->closeReader(); }
    Result<std::size_t> read(std::span<char> buffer) override { return pipe_->read(buffer); }

private:
    std::shared_ptr<BytePipe> pipe_;
};

// A client connection whose input is a BytePipe the test writes as it goes; what the server
// writes back is kept as the pipe's replies. Destroying the connection closes the pipe's
// reading side, which is how a test sees it closed.
class BytePipeConnection : public platform::PipeConnection {
public:
    explicit BytePipeConnection(std::shared_ptr<BytePipe> input) : input_(std::move(input)) {}
    ~BytePipeConnection() override { input_->closeReader(); }
    Result<std::size_t> read(std::span<char> buffer) override { return input_->read(buffer); }
    Result<std::size_t> readWithin(std::span<char> buffer,
                                   std::chrono::milliseconds limit) override {
        return input_->readWithin(buffer, limit);
    }
    Status writeAll(std::string_view data) override { return input_->reply(data); }
    void cancel() override { input_->cancel(); }

private:
    std::shared_ptr<BytePipe> input_;
};

// A stream that hands out fixed bytes in pieces of at most chunk bytes, then ends.
class ChunkedStream : public platform::ReadStream {
public:
    ChunkedStream(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    Result<std::size_t> read(std::span<char> buffer) override;
    std::size_t consumed() const { return at_; }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

}  // namespace zemora::test
