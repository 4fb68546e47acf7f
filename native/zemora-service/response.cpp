#include "response.h"

#include <array>
#include <cstddef>

namespace zemora {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned code) {
    out += "\\u";
    out += kHex[(code >> 12) & 0xF];
    out += kHex[(code >> 8) & 0xF];
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence starting at text[at], or 0 when the byte there does
// not start one (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t validSequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const std::size_t left = text.size() - at;
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && isContinuation(byte(1)) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(byte(1)) || !isContinuation(byte(2))) {
            return 0;
        }
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0)) {
            return 0;  // overlong, or a surrogate half
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(byte(1)) || !isContinuation(byte(2)) ||
            !isContinuation(byte(3))) {
            return 0;
        }
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) {
            return 0;  // overlong, or past U+10FFFF
        }
        return 4;
    }
    return 0;
}

// Which bytes go out as they are: printable ASCII but the quote, the backslash and the three
// characters that are escaped for HTML. A table, because every byte of every log line of a
// status reply is looked up here.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[static_cast<std::size_t>(c)] =
            c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
    }
    return plain;
}();

bool isPlain(unsigned char c) {
    return kPlain[c];
}

void appendEscaped(std::string& out, const std::string& text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        // Log lines are mostly plain text: copy such runs whole rather than byte by byte.
        std::size_t plainEnd = at;
        while (plainEnd < text.size() && isPlain(static_cast<unsigned char>(text[plainEnd]))) {
            ++plainEnd;
        }
        if (plainEnd > at) {
            out.append(text, at, plainEnd - at);
            at = plainEnd;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '<':
                case '>':
                case '&':
                    appendUnicodeEscape(out, c);
                    break;
                default:
                    if (c < 0x20) {
                        appendUnicodeEscape(out, c);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++at;
            continue;
        }
        const std::size_t length = validSequenceLength(text, at);
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        // U+2028 and U+2029 (E2 80 A8 / E2 80 A9) end lines in some readers.
        if (length == 3 && c == 0xE2 && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xA8) {
            appendUnicodeEscape(out, 0x2028u + (static_cast<unsigned char>(text[at + 2]) & 1u));
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    out += '"';
}

}  // namespace

std::string encodeJsonString(const std::string& text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

std::string Response::encode() const {
    // One allocation for the usual reply: the fixed keys, and each string with its quotes
    // and comma (escapes may still grow it).
    std::size_t expected = 64 + error.size();
    for (const auto& line : log) {
        expected += line.size() + 3;
    }
    std::string out;
    out.reserve(expected);
    out += ok ? "{\"ok\":true" : "{\"ok\":false";
    if (!error.empty()) {
        out += ",\"error\":";
        appendEscaped(out, error);
    }
    out += running ? ",\"running\":true" : ",\"running\":false";
    if (pid != 0) {
        out += ",\"pid\":" + std::to_string(pid);
    }
    if (!log.empty()) {
        out += ",\"log\":[";
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            appendEscaped(out, log[i]);
        }
        out += ']';
    }
    out += "}\n";
    return out;
}

}  // namespace zemora
