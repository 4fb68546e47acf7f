#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zemora::test {

// Lines of one output stream, collected by a reader thread and handed out in order.
class OutputLines {
public:
    // Called by the reader: one line without its line end (a carriage return before the
    // line feed is dropped), then finish() when the stream has ended.
    void push(std::string line);
    void finish();
    // The next line; nullopt when the stream has ended or the deadline passed first.
    std::optional<std::string> next(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    bool finished_ = false;
};

// Splits bytes arriving in pieces into lines and pushes them to an OutputLines.
class LineSplitter {
public:
    explicit LineSplitter(OutputLines& out) : out_(out) {}
    void feed(std::string_view bytes);
    // Pushes a last line without a line feed, if any, and finishes the stream.
    void finish();

private:
    OutputLines& out_;
    std::string partial_;
};

}  // namespace zemora::test
