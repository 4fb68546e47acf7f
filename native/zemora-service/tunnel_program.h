#pragma once

#include <filesystem>
#include <string>

#include "error.h"

namespace zemora {

// singboxPath over its inputs: the tunnel program named programName in the folder of the
// running executable (or that executable's error, unchanged). Fails with
// "<programName> not found beside the service: <system's text>" when the file is missing.
Result<std::filesystem::path> tunnelProgramBeside(const Result<std::filesystem::path>& executable,
                                                  const std::string& programName);

}  // namespace zemora
