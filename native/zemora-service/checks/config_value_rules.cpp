/*
 * Tests single string values by their text alone, with no file or network access. The
 * configuration vocabulary attaches these functions to keys, and ConfigChecker calls them with a
 * string's value; false refuses it. Where letter case is ignored, only ASCII letters are folded.
 */
#include "config_value_rules.h"

#include <algorithm>
#include <array>
#include <string>

namespace zemora::vocabulary {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is folded, so prefix must be given in lower case.
bool startsWithFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return p == lowerAscii(t); });
}

bool isWindowsDeviceStem(std::string_view name) {
    std::string stem;
    // Stops at the first dot, so "NUL.tar.gz" is compared as "nul".
    for (const char c : name.substr(0, name.find('.'))) {
        stem += lowerAscii(c);
    }
    static constexpr std::array<std::string_view, 4> kFixed{"con", "prn", "aux", "nul"};
    if (std::find(kFixed.begin(), kFixed.end(), stem) != kFixed.end()) {
        return true;
    }
    // The stem must be exactly four characters: "com1" matches, "com10" does not.
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

bool isFileName(std::string_view value) {
    if (value.empty() || value.size() > 64 || value == "." || value == "..") {
        return false;
    }
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
    // Windows drops a trailing dot, which would make "..." into "..".
    return plain && value.back() != '.' && !isWindowsDeviceStem(value);
}

bool isWebAddress(std::string_view value) {
    return startsWithFolded(value, "https://") || startsWithFolded(value, "http://");
}

bool isNetworkDnsAddress(std::string_view value) {
    const auto scheme = value.find("://");
    if (scheme == std::string_view::npos) {
        return !value.empty() && value.find('$') == std::string_view::npos;
    }
    static constexpr std::array<std::string_view, 6> kSchemes{"udp://",   "tcp://",  "tls://",
                                                              "https://", "quic://", "h3://"};
    return std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view s) {
        return s.size() == scheme + 3 && startsWithFolded(value, s);
    });
}

// Case counts here, unlike in the schemes above: "Logical" is refused.
bool isRuleType(std::string_view value) {
    return value == "default" || value == "logical";
}

}  // namespace zemora::vocabulary
