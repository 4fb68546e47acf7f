/*
 * Carries lines from the thread that reads a stream to the test that waits for them. LineSplitter
 * cuts raw pieces into lines for an OutputLines, whose mutex guards the queue and the finished
 * flag.
 */
#include "support/output_lines.h"

#include <utility>

namespace zemora::test {

void OutputLines::push(std::string line) {
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    changed_.notify_all();
}

void OutputLines::finish() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

std::optional<std::string> OutputLines::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Lines queued before finish() are still handed out; only an empty queue gives nullopt.
    changed_.wait_for(lock, timeout, [this] { return !lines_.empty() || finished_; });
    if (lines_.empty()) {
        return std::nullopt;
    }
    auto line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void LineSplitter::feed(std::string_view bytes) {
    // "ab\r" followed by "\ncd" pushes "ab" and keeps "cd" for the next piece.
    partial_.append(bytes);
    std::size_t start = 0;
    for (auto end = partial_.find('\n'); end != std::string::npos;
         end = partial_.find('\n', start)) {
        auto line = partial_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out_.push(std::move(line));
        start = end + 1;
    }
    partial_.erase(0, start);
}

void LineSplitter::finish() {
    if (!partial_.empty()) {
        out_.push(std::move(partial_));
        // A moved-from string has no specified content, so it is emptied explicitly.
        partial_.clear();
    }
    out_.finish();
}

}  // namespace zemora::test
