#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemora {

// One reply of the control protocol.
struct Response {
    bool ok = false;
    std::string error{};
    bool running = false;
    std::uint32_t pid = 0;
    std::vector<std::string> log{};

    // The reply as one line with its line feed: keys in the order ok, error, running, pid,
    // log; error, pid and log only when not empty or zero. Strings are escaped so the line
    // is valid UTF-8 JSON whatever the log holds: <, > and & as \u003c, \u003e, \u0026,
    // U+2028 and U+2029 as \u2028 and \u2029, and every byte that is not part of valid
    // UTF-8 as \ufffd.
    std::string encode() const;
};

// The one JSON string form used by encode(), quotes included.
std::string encodeJsonString(const std::string& text);

}  // namespace zemora
