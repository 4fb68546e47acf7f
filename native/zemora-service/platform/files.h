#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// Creates dir, readable by the owner only (0700 on Linux), and any missing parents (0755 on
// Linux: the tunnel program, run as a user of its own, passes through them).
Status createPrivateDirectories(const std::filesystem::path& dir);

// Writes bytes as a new file that takes path's place (on Linux 0600, or 0640 with the group
// readerGroup where one is given, so that the tunnel program's account may read it; on
// Windows the new file carries the state directory's inherited DACL, not whatever DACL an
// older file carried). Whatever stood at path is replaced, never written through.
Status writePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                        std::optional<std::uint32_t> readerGroup = std::nullopt);

}  // namespace zemora::platform
