#include "support/output_lines.h"

#include <utility>

namespace zemora::test {

void OutputLines::push(std::string line) {
    {
        const std::lock_guard lock(_mutex);
        _lines.push_back(std::move(line));
    }
    _changed.notify_all();
}

void OutputLines::finish() {
    {
        const std::lock_guard lock(_mutex);
        _finished = true;
    }
    _changed.notify_all();
}

std::optional<std::string> OutputLines::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, timeout, [this] { return !_lines.empty() || _finished; });
    if (_lines.empty()) {
        return std::nullopt;
    }
    auto line = std::move(_lines.front());
    _lines.pop_front();
    return line;
}

void LineSplitter::feed(std::string_view bytes) {
    _partial.append(bytes);
    std::size_t start = 0;
    for (auto end = _partial.find('\n'); end != std::string::npos;
         end = _partial.find('\n', start)) {
        auto line = _partial.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        _out.push(std::move(line));
        start = end + 1;
    }
    _partial.erase(0, start);
}

void LineSplitter::finish() {
    if (!_partial.empty()) {
        _out.push(std::move(_partial));
        _partial.clear();
    }
    _out.finish();
}

}  // namespace zemora::test
