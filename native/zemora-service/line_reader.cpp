#include "line_reader.h"

#include <algorithm>

namespace zemora {

LineReader::LineReader(platform::PipeConnection& connection)
    : _connection(connection), _buffer(kInitialBuffer) {}

std::optional<std::string_view> LineReader::next() {
    for (;;) {
        const auto begin = _buffer.begin();
        const auto lf = std::find(begin + static_cast<std::ptrdiff_t>(_scanned),
                                  begin + static_cast<std::ptrdiff_t>(_end), '\n');
        if (lf != begin + static_cast<std::ptrdiff_t>(_end)) {
            const std::size_t lineStart = _start;
            const auto lineEnd = static_cast<std::size_t>(lf - begin);
            _start = _scanned = lineEnd + 1;
            return std::string_view(_buffer.data() + lineStart, lineEnd - lineStart);
        }
        _scanned = _end;
        if (_tooLong || _end - _start >= kMaxLine) {
            // Even its line feed would not fit: the connection is given up here.
            _tooLong = true;
            return std::nullopt;
        }
        if (_ended) {
            if (_start == _end) {
                return std::nullopt;
            }
            const std::size_t lineStart = _start;
            _start = _scanned = _end;
            return std::string_view(_buffer.data() + lineStart, _end - lineStart);
        }
        if (_start > 0) {
            std::copy(_buffer.begin() + static_cast<std::ptrdiff_t>(_start),
                      _buffer.begin() + static_cast<std::ptrdiff_t>(_end), _buffer.begin());
            _end -= _start;
            _scanned -= _start;
            _start = 0;
        }
        if (_end == _buffer.size()) {
            _buffer.resize(std::min(_buffer.size() * 2, kMaxLine));
        }
        const auto got = _connection.read(std::span(_buffer.data() + _end, _buffer.size() - _end));
        if (!got) {
            return std::nullopt;  // a failed read ends the connection; a partial line is lost
        }
        if (*got == 0) {
            _ended = true;
        }
        _end += got.value_or(0);
    }
}

}  // namespace zemora
