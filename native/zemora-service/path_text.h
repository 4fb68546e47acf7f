#pragma once

#include <filesystem>
#include <string>

namespace zemora {

// A path as UTF-8 text, for error messages, logs and process arguments. (The narrow form of
// a Windows path would go through the ANSI code page and lose characters.)
inline std::string pathText(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace zemora
