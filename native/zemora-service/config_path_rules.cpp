#include "config_path_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace zemora {
namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Windows drops trailing dots and blanks from a name, so "nul.txt " and "..  " reach the file
// system as "nul.txt" and "..".
std::string_view withoutTrailingDotsAndBlanks(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.remove_suffix(1);
    }
    return name;
}

// Names that Windows opens as devices in every folder, with any extension.
bool isDeviceName(std::string_view component) {
    std::string stem(withoutTrailingDotsAndBlanks(component.substr(0, component.find('.'))));
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::array<std::string_view, 7> kFixed{"CON",    "PRN",     "AUX",   "NUL",
                                                            "CONIN$", "CONOUT$", "CLOCK$"};
    if (std::find(kFixed.begin(), kFixed.end(), stem) != kFixed.end()) {
        return true;
    }
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT"))) {
        return std::isdigit(static_cast<unsigned char>(stem[3])) != 0;
    }
    // COM and LPT with a superscript digit (UTF-8 of ¹ ² ³) are devices too.
    if (stem.size() == 5 && (stem.starts_with("COM") || stem.starts_with("LPT"))) {
        return stem == stem.substr(0, 3) + "\xC2\xB9" || stem == stem.substr(0, 3) + "\xC2\xB2" ||
               stem == stem.substr(0, 3) + "\xC2\xB3";
    }
    return false;
}

bool componentStaysInside(std::string_view component) {
    if (component.empty() || component == ".") {
        return true;
    }
    // "..", and what Windows turns into it or into an empty name ("...", ". .", " ").
    if (withoutTrailingDotsAndBlanks(component).empty()) {
        return false;
    }
    return !isDeviceName(component);
}

bool isDecimalByte(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.size() <= 3 && ec == std::errc() &&
           end == text.data() + text.size() && value <= 255;
}

}  // namespace

bool staysInWorkingDirectory(std::string_view path) {
    if (path.empty()) {
        return true;
    }
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return false;
    }
    // Rooted ("/etc", "\Windows"), UNC and the "\\?\", "\\.\" forms all begin with one.
    if (isSeparator(path.front())) {
        return false;
    }
    // A drive ("C:\x", "C:x") or an alternate data stream ("config.json:x").
    if (path.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const auto end = std::find_if(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(),
                                      isSeparator) -
                         path.begin();
        if (!componentStaysInside(path.substr(start, static_cast<std::size_t>(end) - start))) {
            return false;
        }
        if (static_cast<std::size_t>(end) == path.size()) {
            return true;
        }
        start = static_cast<std::size_t>(end) + 1;
    }
}

bool isLoopbackAddress(std::string_view address) {
    if (address == "::1" || address == "0:0:0:0:0:0:0:1") {
        return true;
    }
    // 127.0.0.0/8, in the dotted form only.
    std::array<std::string_view, 4> parts;
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const auto dot = address.find('.', start);
        if (count == parts.size()) {
            return false;
        }
        parts[count++] = address.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return count == 4 && parts[0] == "127" &&
           std::all_of(parts.begin(), parts.end(), isDecimalByte);
}

bool isLoopbackHostPort(std::string_view hostPort) {
    const auto colon = hostPort.rfind(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string_view host = hostPort.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return false;  // an IPv6 host must be in brackets
    }
    return isLoopbackAddress(host);
}

}  // namespace zemora
