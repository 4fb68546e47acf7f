#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zemora::test {

// The bytes of a file as they are on disk; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& file);

// The lines of a text, each without its line feed and a carriage return before it.
std::vector<std::string> linesOf(std::string_view text);

}  // namespace zemora::test
