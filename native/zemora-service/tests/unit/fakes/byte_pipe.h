#pragma once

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

namespace zemora::test {

// An in-memory pipe: the test writes bytes and closes it (or makes reads fail); the reader
// blocks until there is something to read, like the real one.
class BytePipe {
public:
    void write(std::string_view bytes);
    void close();
    void failReads(std::string text);
    Result<std::size_t> read(std::span<char> buffer);

    // Whether the reading side has been closed (its stream destroyed).
    bool readerClosed();
    void closeReader();

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _bytes;
    bool _closed = false;
    bool _readerClosed = false;
    std::optional<std::string> _failure;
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
