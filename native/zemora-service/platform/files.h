#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "../error.h"

namespace zemora::platform {

// The running executable's own path, with symbolic links resolved.
// Errors: "locating own executable: …" or "resolving own executable: …".
Result<std::filesystem::path> executablePath();

// The file name of the tunnel program beside the service: sing-box.exe or sing-box.
std::string tunnelProgramName();

// The state directory's path: %ProgramData%\Zemora on Windows (error "ProgramData is not
// set" without it), $ZEMORA_STATE_ROOT/zemora on Linux (root defaults to /var/lib).
Result<std::filesystem::path> stateDirPath();

// Creates dir and any missing parents, readable by the owner only (0700 on Linux).
Status createPrivateDirectories(const std::filesystem::path& dir);

// Creates or truncates path and writes bytes (0600 on Linux; on Windows a new file takes
// the place of the old one, so that the state directory's inherited DACL protects it and
// not whatever DACL an older file carried).
Status writePrivateFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zemora::platform
