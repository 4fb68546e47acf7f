/*
 * Trims and lowercases an e-mail address, then checks its rough shape, so that equal addresses
 * compare equal as plain strings. The checks are looser than the mail standards.
 */
#include "email_address.h"

#include <algorithm>
#include <cctype>

namespace zemora::devbackend {

std::optional<std::string> canonicalEmail(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto first = text->find_first_not_of(" \t\r\n");
    auto last = text->find_last_not_of(" \t\r\n");
    // Must come before substr, which throws when the start is npos, as it is for blank text.
    if (first == std::string::npos) {
        return std::nullopt;
    }
    std::string email = text->substr(first, last - first + 1);
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto at = email.find('@');
    bool wellFormed = email.size() <= 254 && at != std::string::npos && at > 0 &&
                      email.find('@', at + 1) == std::string::npos;
    if (!wellFormed) {
        return std::nullopt;
    }
    std::string domain = email.substr(at + 1);
    auto dot = domain.find('.');
    if (dot == std::string::npos || dot == 0 || domain.back() == '.') {
        return std::nullopt;
    }
    // Refuses spaces and control characters left inside the address; bytes above 127 pass.
    bool printable = std::all_of(email.begin(), email.end(),
                                 [](unsigned char c) { return c > 0x20 && c != 0x7F; });
    return printable ? std::optional(email) : std::nullopt;
}

}  // namespace zemora::devbackend
