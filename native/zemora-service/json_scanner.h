#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zemora {

namespace json_bytes {

// What a byte means inside a string.
enum Kind : std::uint8_t { Plain, Quote, Backslash, Control, NonAscii };

constexpr std::array<std::uint8_t, 256> stringKinds() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c) {
        table[c] = c < 0x20 ? Control : c >= 0x80 ? NonAscii : Plain;
    }
    table['"'] = Quote;
    table['\\'] = Backslash;
    return table;
}
inline constexpr std::array<std::uint8_t, 256> kInString = stringKinds();

// The high bit of each of the eight bytes of word that is other than Plain (a control
// character, a quote, a backslash or a byte of a non-ASCII character) is set, and of no byte
// before the first such one: nonzero exactly when there is one, and in memory order the lowest
// bit set marks the first. Bytes after the first may be marked wrongly (a borrow carries on).
inline std::uint64_t notPlainBytes(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v; };
    // Below 0x20 as long as no byte before it is 0x80 or more, which is marked itself.
    const std::uint64_t below20 = word - 0x20 * kOnes;
    return (word | below20 | zeroBytes(word ^ ('"' * kOnes)) | zeroBytes(word ^ ('\\' * kOnes))) &
           kHighBits;
}

// The open containers of a scan, one bit each (set: an object), so that a line of nothing but
// brackets costs an eighth of its own size, and no more.
class NestingStack {
public:
    bool empty() const { return size_ == 0; }
    void clear() {
        words_.clear();
        size_ = 0;
    }
    void push(bool object) {
        if (size_ % 64 == 0) {
            words_.push_back(0);
        }
        if (object) {
            words_.back() |= std::uint64_t{1} << (size_ % 64);
        }
        ++size_;
    }
    bool topIsObject() const { return (words_.back() >> ((size_ - 1) % 64) & 1U) != 0; }
    void pop() {
        --size_;
        words_.back() &= ~(std::uint64_t{1} << (size_ % 64));
        if (size_ % 64 == 0) {
            words_.pop_back();
        }
    }

private:
    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

}  // namespace json_bytes

// How a scan of a JSON text ended.
enum class JsonScan {
    Complete,   // one well-formed value, and nothing after it but whitespace
    Malformed,  // not JSON: the handler has had the events up to the fault
    Stopped,    // the handler returned false
};

// A strict reader of one JSON text (RFC 8259) that hands its values to a handler as events,
// in one pass, without building a document: strings are views into the text, unescaped into
// a buffer of the scanner's own only when they hold a backslash. It accepts exactly what the
// JSON library's strict parser accepts, also where that library goes beyond the RFC: a UTF-8
// byte order mark at the very start is skipped, a NUL byte where a token would begin ends the
// text (what follows it is not read), and a number that is too large for a double is refused.
// Nesting is kept on a heap stack of one bit per level, so no depth can exhaust the call stack.
//
// The handler is fed these events and returns false from any of them to stop the scan:
//   null(), boolean(bool), number(std::string_view text), string(std::string_view value),
//   key(std::string_view name), startObject(), endObject(), startArray(), endArray().
// A view it is given is valid until the next event.
class JsonScanner {
public:
    explicit JsonScanner(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    // Reads the text through, once per scanner.
    template <typename Handler>
    JsonScan scan(Handler& handler);

    // The exact bytes of the token of the event being handled: the whole string (quotes
    // included), number or literal, or the one bracket. The whole text is the scan's, so a
    // handler may keep the views it makes of it.
    std::string_view token() const {
        return {tokenBegin_, static_cast<std::size_t>(tokenEnd_ - tokenBegin_)};
    }

private:
    static bool isWhitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    void skipWhitespace() {
        while (at_ < end_ && isWhitespace(*at_)) {
            ++at_;
        }
    }
    // The byte at the current place, or NUL at the end (which ends the text in either case).
    char current() const { return at_ < end_ ? *at_ : '\0'; }

    // The first byte from p on that is not plain ASCII inside a string, or the end.
    const char* skipPlain(const char* p) const;
    // Reads the string that starts at the quote here; false if it is malformed. On success
    // value_ holds its text.
    bool readString();
    // The tail of readString after its first backslash or non-ASCII byte.
    bool readStringSlow(const char* contentBegin, const char* from);
    bool readNumber();
    bool readLiteral(std::string_view literal);

    const char* at_;
    const char* end_;
    const char* tokenBegin_ = nullptr;
    const char* tokenEnd_ = nullptr;
    std::string_view value_;
    std::string unescaped_;
    json_bytes::NestingStack open_;
};

inline const char* JsonScanner::skipPlain(const char* p) const {
    // Most strings are plain ASCII: eight bytes at a time in a word (on a little-endian machine
    // the word also tells where the first byte that is not plain lies), then byte by byte.
    while (end_ - p >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t notPlain = json_bytes::notPlainBytes(word);
        if (notPlain != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return p + std::countr_zero(notPlain) / 8;
            }
            break;
        }
        p += 8;
    }
    while (p < end_ && json_bytes::kInString[static_cast<unsigned char>(*p)] == json_bytes::Plain) {
        ++p;
    }
    return p;
}

inline bool JsonScanner::readString() {
    const char* p = at_ + 1;
    const char* const contentBegin = p;
    p = skipPlain(p);
    if (p == end_) {
        return false;  // no closing quote
    }
    const std::uint8_t kind = json_bytes::kInString[static_cast<unsigned char>(*p)];
    if (kind == json_bytes::Quote) {
        value_ = {contentBegin, static_cast<std::size_t>(p - contentBegin)};
        tokenBegin_ = at_;
        at_ = tokenEnd_ = p + 1;
        return true;
    }
    if (kind == json_bytes::Control) {
        return false;
    }
    return readStringSlow(contentBegin, p);
}

template <typename Handler>
JsonScan JsonScanner::scan(Handler& handler) {
    // The byte order mark is skipped only as the text's first bytes, before any whitespace.
    if (at_ < end_ && static_cast<unsigned char>(*at_) == 0xEF) {
        if (end_ - at_ < 3 || static_cast<unsigned char>(at_[1]) != 0xBB ||
            static_cast<unsigned char>(at_[2]) != 0xBF) {
            return JsonScan::Malformed;
        }
        at_ += 3;
    }
    open_.clear();
    // Whether a member's key comes before the next value (after an object's '{' or ',').
    bool keyNext = false;
    for (;;) {
        if (keyNext) {
            skipWhitespace();
            if (current() != '"' || !readString()) {
                return JsonScan::Malformed;
            }
            if (!handler.key(value_)) {
                return JsonScan::Stopped;
            }
            skipWhitespace();
            if (current() != ':') {
                return JsonScan::Malformed;
            }
            ++at_;
            keyNext = false;
        }

        skipWhitespace();
        tokenBegin_ = at_;
        switch (current()) {
            case '{':
                tokenEnd_ = ++at_;
                if (!handler.startObject()) {
                    return JsonScan::Stopped;
                }
                skipWhitespace();
                if (current() != '}') {
                    open_.push(true);
                    keyNext = true;
                    continue;
                }
                tokenBegin_ = at_;
                tokenEnd_ = ++at_;
                if (!handler.endObject()) {
                    return JsonScan::Stopped;
                }
                break;
            case '[':
                tokenEnd_ = ++at_;
                if (!handler.startArray()) {
                    return JsonScan::Stopped;
                }
                skipWhitespace();
                if (current() != ']') {
                    open_.push(false);
                    continue;
                }
                tokenBegin_ = at_;
                tokenEnd_ = ++at_;
                if (!handler.endArray()) {
                    return JsonScan::Stopped;
                }
                break;
            case '"':
                if (!readString()) {
                    return JsonScan::Malformed;
                }
                if (!handler.string(value_)) {
                    return JsonScan::Stopped;
                }
                break;
            case 't':
                if (!readLiteral("true")) {
                    return JsonScan::Malformed;
                }
                if (!handler.boolean(true)) {
                    return JsonScan::Stopped;
                }
                break;
            case 'f':
                if (!readLiteral("false")) {
                    return JsonScan::Malformed;
                }
                if (!handler.boolean(false)) {
                    return JsonScan::Stopped;
                }
                break;
            case 'n':
                if (!readLiteral("null")) {
                    return JsonScan::Malformed;
                }
                if (!handler.null()) {
                    return JsonScan::Stopped;
                }
                break;
            default:
                if (!readNumber()) {
                    return JsonScan::Malformed;
                }
                if (!handler.number(token())) {
                    return JsonScan::Stopped;
                }
                break;
        }

        // A value has ended; closing brackets may follow it before the next one begins.
        for (;;) {
            skipWhitespace();
            if (open_.empty()) {
                return current() == '\0' ? JsonScan::Complete : JsonScan::Malformed;
            }
            const bool inObject = open_.topIsObject();
            const char next = current();
            if (next == ',') {
                ++at_;
                keyNext = inObject;
                break;
            }
            if (next != (inObject ? '}' : ']')) {
                return JsonScan::Malformed;
            }
            tokenBegin_ = at_;
            tokenEnd_ = ++at_;
            open_.pop();
            if (!(inObject ? handler.endObject() : handler.endArray())) {
                return JsonScan::Stopped;
            }
        }
    }
}

}  // namespace zemora
