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
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _bytes;
    std::string _replies;
    bool _closed = false;
    bool _readerClosed = false;
    std::optional<std::string> _failure;
    int readersWaiting_ = 0;
    bool repliesHeld_ = false;
    int repliesWaiting_ = 0;
    bool cancelled_ = false;
};

// The read end of a BytePipe as the platform's ReadStream; destroying it closes that end.
class PipeReadStream : public platform::ReadStream {
public:
    explicit PipeReadStream(std::shared_ptr<BytePipe> pipe) : _pipe(std::move(pipe)) {}
    ~PipeReadStream() override { _pipe->closeReader(); }
    Result<std::size_t> read(std::span<char> buffer) override { return _pipe->read(buffer); }

private:
    std::shared_ptr<BytePipe> _pipe;
};

// A client connection whose input is a BytePipe the test writes as it goes; what the server
// writes back is kept as the pipe's replies. Destroying the connection closes the pipe's
// reading side, which is how a test sees it closed.
class BytePipeConnection : public platform::PipeConnection {
public:
    explicit BytePipeConnection(std::shared_ptr<BytePipe> input) : _input(std::move(input)) {}
    ~BytePipeConnection() override { _input->closeReader(); }
    Result<std::size_t> read(std::span<char> buffer) override { return _input->read(buffer); }
    Result<std::size_t> readWithin(std::span<char> buffer,
                                   std::chrono::milliseconds limit) override {
        return _input->readWithin(buffer, limit);
    }
    Status writeAll(std::string_view data) override { return _input->reply(data); }
    void cancel() override { _input->cancel(); }

private:
    std::shared_ptr<BytePipe> _input;
};

// A stream that hands out fixed bytes in pieces of at most chunk bytes, then ends.
class ChunkedStream : public platform::ReadStream {
public:
    ChunkedStream(std::string bytes, std::size_t chunk) : _bytes(std::move(bytes)), _chunk(chunk) {}
    Result<std::size_t> read(std::span<char> buffer) override;
    std::size_t consumed() const { return _at; }

private:
    std::string _bytes;
    std::size_t _chunk;
    std::size_t _at = 0;
};

}  // namespace zemora::test
