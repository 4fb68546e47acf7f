#pragma once

#include <filesystem>
#include <string_view>

#include "../error.h"

namespace zemora::platform {

// Opens file for appending (creating it readable by the service only: 0600 on Linux, the
// state directory's inherited DACL on Windows), writes bytes at its end in one write, and
// closes it. Writers in several threads or processes never split each other's bytes.
Status appendToPrivateFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace zemora::platform
