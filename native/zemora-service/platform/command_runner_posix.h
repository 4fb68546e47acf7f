#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../error.h"

namespace zemora::platform {

// What a finished command left behind.
struct CommandOutput {
    int exitStatus = 0;  // 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

// The first executable file named program in the directories of PATH.
Result<std::filesystem::path> findOnPath(const std::string& program);

// Runs program with args (not including the program), standard input from /dev/null, and
// waits for it to end, collecting both output streams. Fails only when it cannot be started.
Result<CommandOutput> runCommand(const std::filesystem::path& program,
                                 const std::vector<std::string>& args);

}  // namespace zemora::platform
