#pragma once

#include <optional>
#include <string>

namespace zemora::devbackend {

// The address in the form it is matched by (trimmed, lower case), or none when the text
// cannot be an address.
std::optional<std::string> canonicalEmail(const std::optional<std::string>& text);

}  // namespace zemora::devbackend
