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
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::string> _lines;
    bool _finished = false;
};

// Splits bytes arriving in pieces into lines and pushes them to an OutputLines.
class LineSplitter {
public:
    explicit LineSplitter(OutputLines& out) : _out(out) {}
    void feed(std::string_view bytes);
    // Pushes a last line without a line feed, if any, and finishes the stream.
    void finish();

private:
    OutputLines& _out;
    std::string _partial;
};

}  // namespace zemora::test
