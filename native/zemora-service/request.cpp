#include "request.h"

#include <nlohmann/json.hpp>

namespace zemora {
namespace {

// Walks text that nlohmann's accept() has already validated, to find the byte spans of the
// top-level object's members. Validation first means the walk needs no error handling.
class MemberScanner {
public:
    explicit MemberScanner(std::string_view text) : _text(text) {}

    void skipWhitespace() {
        while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t' ||
                                      _text[_at] == '\n' || _text[_at] == '\r')) {
            ++_at;
        }
    }
    char peek() const { return _at < _text.size() ? _text[_at] : '\0'; }
    void advance() { ++_at; }

    // The string starting here, quotes included.
    std::string_view string() {
        const std::size_t start = _at++;
        while (_text[_at] != '"') {
            _at += _text[_at] == '\\' ? 2 : 1;
        }
        ++_at;
        return _text.substr(start, _at - start);
    }

    // The value starting here, whatever its kind.
    std::string_view value() {
        const std::size_t start = _at;
        const char first = peek();
        if (first == '"') {
            string();
        } else if (first == '{' || first == '[') {
            std::size_t depth = 0;
            do {
                const char c = peek();
                if (c == '"') {
                    string();
                    continue;
                }
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    --depth;
                }
                advance();
            } while (depth > 0);
        } else {
            // A number or a literal: it runs to the next delimiter.
            while (_at < _text.size() && _text[_at] != ',' && _text[_at] != '}' &&
                   _text[_at] != ']' && _text[_at] != ' ' && _text[_at] != '\t' &&
                   _text[_at] != '\n' && _text[_at] != '\r') {
                ++_at;
            }
        }
        return _text.substr(start, _at - start);
    }

private:
    std::string_view _text;
    std::size_t _at = 0;
};

// The key's text after JSON unescaping ("\u006fp" is the key op).
std::string keyText(std::string_view quoted) {
    if (quoted.find('\\') == std::string_view::npos) {
        return std::string(quoted.substr(1, quoted.size() - 2));
    }
    return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

std::optional<Request> decodeRequest(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (!nlohmann::json::accept(line)) {
        return std::nullopt;
    }
    MemberScanner scanner(line);
    scanner.skipWhitespace();
    Request request;
    if (scanner.peek() == 'n') {
        return request;  // null: a request without an op
    }
    if (scanner.peek() != '{') {
        return std::nullopt;
    }
    scanner.advance();
    for (;;) {
        scanner.skipWhitespace();
        if (scanner.peek() == '}') {
            break;
        }
        const std::string key = keyText(scanner.string());
        scanner.skipWhitespace();
        scanner.advance();  // the colon
        scanner.skipWhitespace();
        const std::string_view value = scanner.value();
        if (key == "op") {
            // null leaves the op as it was, like a missing key.
            if (value == "null") {
            } else if (value.front() == '"') {
                request.op = nlohmann::json::parse(value).get<std::string>();
            } else {
                return std::nullopt;
            }
        } else if (key == "config") {
            // null is no configuration, like a missing key.
            request.config.assign(value == "null" ? std::string_view() : value);
        }
        scanner.skipWhitespace();
        if (scanner.peek() == ',') {
            scanner.advance();
        }
    }
    return request;
}

}  // namespace zemora
