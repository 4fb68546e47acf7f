#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace fake_tunnel {

// What a test asks of the stand-in, read from the top-level "fake" object of its
// configuration (see README.md). A configuration without it gives the defaults: start-up
// lines only, then run until killed.
struct FakeOptions {
    int lines = 0;
    std::string line = "line";
    bool numbered = false;
    bool toStderr = false;
    bool nonUtf8 = false;
    bool crlf = false;
    std::uint64_t longLine = 0;
    std::optional<std::uint64_t> exitAfterMs;
    int exitCode = 0;
    std::uint64_t floodBytes = 0;
    bool exitAfterFlood = false;
    std::string marker;
};

// Reads the options; a field of the wrong type is an error (its text in the result).
std::optional<FakeOptions> readFakeOptions(const nlohmann::json& config, std::string& error);

}  // namespace fake_tunnel
