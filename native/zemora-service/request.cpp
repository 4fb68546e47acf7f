#include "request.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>

namespace zemora {
namespace {

// Walks text that the JSON library has already validated, to find the byte spans of the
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

// Follows the line's events: takes the op, and feeds the events of each "config" value to
// a fresh ConfigChecker (the last one counts, as for the bytes). Stops at the first sign of a
// malformed request; a refused configuration is not one, and the line is read to its end.
class RequestReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string op;
    std::optional<ConfigChecker> config;

    bool null() override {
        if (depth_ == 1 && member_ == "config") {
            config.reset();  // no configuration, like a missing key
            return true;
        }
        // null as the whole line is a request without an op; "op": null leaves the op as it
        // was, like a missing key.
        return depth_ == 0 || depth_ == 1 || forward([](ConfigChecker& c) { return c.null(); });
    }
    bool boolean(bool value) override {
        return scalar([&](ConfigChecker& c) { return c.boolean(value); });
    }
    bool number_integer(number_integer_t value) override {
        return scalar([&](ConfigChecker& c) { return c.number_integer(value); });
    }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar([&](ConfigChecker& c) { return c.number_unsigned(value); });
    }
    bool number_float(number_float_t value, const string_t& text) override {
        return scalar([&](ConfigChecker& c) { return c.number_float(value, text); });
    }
    bool binary(binary_t& value) override {
        return scalar([&](ConfigChecker& c) { return c.binary(value); });
    }

    bool string(string_t& value) override {
        if (depth_ == 1 && member_ == "op") {
            op = std::move(value);
            return true;
        }
        return scalar([&](ConfigChecker& c) { return c.string(value); });
    }

    bool key(string_t& name) override {
        if (depth_ == 1) {
            member_ = std::move(name);
            return true;
        }
        return forward([&](ConfigChecker& c) { return c.key(name); });
    }

    bool start_object(std::size_t size) override {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return opens([&](ConfigChecker& c) { return c.start_object(size); });
    }
    bool start_array(std::size_t size) override {
        if (depth_ == 0) {
            return false;  // not an object
        }
        return opens([&](ConfigChecker& c) { return c.start_array(size); });
    }
    bool end_object() override {
        return closes([](ConfigChecker& c) { return c.end_object(); });
    }
    bool end_array() override {
        return closes([](ConfigChecker& c) { return c.end_array(); });
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool inConfig() const { return member_ == "config" && config.has_value(); }

    // An event inside the top-level object's "config" value goes to its checker, whose
    // refusal is kept while the rest of the line is still read for malformations.
    template <typename Event>
    bool forward(Event event) {
        if (inConfig() && !config->refusal()) {
            (void)event(*config);
        }
        return true;
    }

    // A scalar value: the whole line (not an object), a member (only "op" and "config"
    // matter) or a part of the configuration.
    template <typename Event>
    bool scalar(Event event) {
        if (depth_ == 0) {
            return false;  // not an object
        }
        if (depth_ == 1) {
            if (member_ == "op") {
                return false;  // an op that is not a string
            }
            if (member_ == "config") {
                config.emplace();
            }
        }
        return forward(event);
    }

    template <typename Event>
    bool opens(Event event) {
        if (depth_ == 1) {
            if (member_ == "op") {
                return false;  // an op that is not a string
            }
            if (member_ == "config") {
                config.emplace();
            }
        }
        ++depth_;
        return forward(event);
    }

    template <typename Event>
    bool closes(Event event) {
        --depth_;
        return depth_ == 0 || forward(event);
    }

    // Containers open around the current event: 1 inside the top-level object.
    std::size_t depth_ = 0;
    // The top-level member whose value is being read.
    std::string member_;
};

// The byte span of the last top-level "config" member's value, in a line that is valid JSON;
// nullopt when the line is neither an object nor null (a byte order mark before it, which
// the library skips, is neither).
std::optional<std::string_view> configBytes(std::string_view line) {
    MemberScanner scanner(line);
    scanner.skipWhitespace();
    if (scanner.peek() == 'n') {
        return std::string_view();
    }
    if (scanner.peek() != '{') {
        return std::nullopt;
    }
    scanner.advance();
    std::string_view config;
    for (;;) {
        scanner.skipWhitespace();
        if (scanner.peek() == '}') {
            return config;
        }
        const std::string key = keyText(scanner.string());
        scanner.skipWhitespace();
        scanner.advance();  // the colon
        scanner.skipWhitespace();
        const std::string_view value = scanner.value();
        if (key == "config") {
            // null is no configuration, like a missing key.
            config = value == "null" ? std::string_view() : value;
        }
        scanner.skipWhitespace();
        if (scanner.peek() == ',') {
            scanner.advance();
        }
    }
}

}  // namespace

std::optional<Request> decodeRequest(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    RequestReader reader;
    if (!nlohmann::json::sax_parse(line, &reader)) {
        return std::nullopt;
    }
    const auto config = configBytes(line);
    if (!config) {
        return std::nullopt;
    }
    Request request{.op = std::move(reader.op), .config = *config, .checkedConfig = std::nullopt};
    if (!config->empty()) {
        request.checkedConfig = reader.config->verdict(*config);
    }
    return request;
}

}  // namespace zemora
