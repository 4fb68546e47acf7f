#pragma once

#include <cstddef>
#include <string>

namespace zemora::bench {

// Output shaped like the stand-in tunnel's flood: "flood N " and 48 'f', one line each.
inline std::string floodText(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 80);
    for (std::size_t n = 0; text.size() < bytes; ++n) {
        text += "flood " + std::to_string(n) + " ";
        text.append(48, 'f');
        text += '\n';
    }
    return text;
}

}  // namespace zemora::bench
