#include "json_scanner.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace zemora {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of four hex digits at p (there must be four bytes), or -1.
int hex4(const char* p) {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool inRange(const char* p, const char* end, unsigned low, unsigned high) {
    if (p >= end) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(*p);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at p (its first byte is not ASCII), or 0.
// The ranges are those of RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8Length(const char* p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return inRange(p + 1, end, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return inRange(p + 1, end, low, high) && inRange(p + 2, end, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(p + 1, end, low, high) && inRange(p + 2, end, 0x80, 0xBF) &&
                       inRange(p + 3, end, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

// The length of the escape at p (a backslash), or 0 if it is not a valid one. A \u escape
// of a high surrogate must be followed by one of a low surrogate; a low one alone is refused.
std::size_t escapeLength(const char* p, const char* end) {
    if (end - p < 2) {
        return 0;
    }
    switch (p[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return 2;
        case 'u':
            break;
        default:
            return 0;
    }
    if (end - p < 6) {
        return 0;
    }
    const int unit = hex4(p + 2);
    if (unit < 0 || isLowSurrogate(unit)) {
        return 0;
    }
    if (!isHighSurrogate(unit)) {
        return 6;
    }
    if (end - p < 12 || p[6] != '\\' || p[7] != 'u') {
        return 0;
    }
    return isLowSurrogate(hex4(p + 8)) ? 12 : 0;
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text of a string's content whose escapes are known to be valid.
void unescape(std::string_view content, std::string& out) {
    out.clear();
    const char* p = content.data();
    const char* const end = p + content.size();
    while (p < end) {
        const char* const backslash =
            static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
        if (backslash == nullptr) {
            out.append(p, end);
            return;
        }
        out.append(p, backslash);
        p = backslash + 2;
        switch (backslash[1]) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto code = static_cast<std::uint32_t>(hex4(p));
                p += 4;
                if (isHighSurrogate(static_cast<int>(code))) {
                    const auto low = static_cast<std::uint32_t>(hex4(p + 2));
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                }
                appendUtf8(out, code);
                break;
            }
            default:  // '"', '\\' and '/' stand for themselves
                out += backslash[1];
                break;
        }
    }
}

// Whether a number (valid JSON) is finite as a double, read the way the JSON library reads
// it: strtod, with the locale's decimal point in place of '.'.
bool fitsDouble(std::string_view number) {
    std::string text(number);
    const std::lconv* locale = std::localeconv();
    const char point =
        locale != nullptr && locale->decimal_point != nullptr && *locale->decimal_point != '\0'
            ? *locale->decimal_point
            : '.';
    std::replace(text.begin(), text.end(), '.', point);
    return std::isfinite(std::strtod(text.c_str(), nullptr));
}

}  // namespace

bool JsonScanner::readStringSlow(const char* contentBegin, const char* from) {
    const char* p = from;
    bool escaped = false;
    while (p < end_) {
        switch (json_bytes::kInString[static_cast<unsigned char>(*p)]) {
            case json_bytes::Plain:
                p = skipPlain(p);
                break;
            case json_bytes::Quote: {
                const std::string_view content(contentBegin,
                                               static_cast<std::size_t>(p - contentBegin));
                if (escaped) {
                    unescape(content, unescaped_);
                    value_ = unescaped_;
                } else {
                    value_ = content;
                }
                tokenBegin_ = at_;
                at_ = tokenEnd_ = p + 1;
                return true;
            }
            case json_bytes::Backslash: {
                const std::size_t length = escapeLength(p, end_);
                if (length == 0) {
                    return false;
                }
                escaped = true;
                p += length;
                break;
            }
            case json_bytes::NonAscii: {
                const std::size_t length = utf8Length(p, end_);
                if (length == 0) {
                    return false;
                }
                p += length;
                break;
            }
            default:  // a control character
                return false;
        }
    }
    return false;  // no closing quote
}

bool JsonScanner::readNumber() {
    const char* p = at_;
    if (p < end_ && *p == '-') {
        ++p;
    }
    const char* const integerBegin = p;
    if (p < end_ && *p == '0') {
        ++p;
    } else if (p < end_ && *p >= '1' && *p <= '9') {
        while (p < end_ && isDigit(*p)) {
            ++p;
        }
    } else {
        return false;
    }
    const auto integerDigits = static_cast<std::size_t>(p - integerBegin);
    if (p < end_ && *p == '.') {
        ++p;
        if (p == end_ || !isDigit(*p)) {
            return false;
        }
        while (p < end_ && isDigit(*p)) {
            ++p;
        }
    }
    // The exponent's value, held at a cap that is far beyond any finite double.
    constexpr std::size_t kExponentCap = 100000;
    std::size_t exponent = 0;
    bool negativeExponent = false;
    if (p < end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end_ && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p == end_ || !isDigit(*p)) {
            return false;
        }
        while (p < end_ && isDigit(*p)) {
            exponent = std::min(exponent * 10 + static_cast<std::size_t>(*p - '0'), kExponentCap);
            ++p;
        }
    }
    tokenBegin_ = at_;
    at_ = tokenEnd_ = p;
    // Below 10^300 a number is finite for certain; only a larger one is read as a double,
    // which the JSON library refuses when it overflows.
    const std::size_t magnitude = integerDigits + (negativeExponent ? 0 : exponent);
    return magnitude <= 300 || fitsDouble(token());
}

bool JsonScanner::readLiteral(std::string_view literal) {
    if (static_cast<std::size_t>(end_ - at_) < literal.size() ||
        std::memcmp(at_, literal.data(), literal.size()) != 0) {
        return false;
    }
    tokenBegin_ = at_;
    at_ = tokenEnd_ = at_ + literal.size();
    return true;
}

}  // namespace zemora
