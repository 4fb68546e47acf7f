/*
 * Binds the service tools and the host's log function to the real platform calls and clocks; the
 * tools themselves see only the functions they are handed.
 */
#include "service_wiring.h"

#include <chrono>

#include "file_log.h"
#include "path_text.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/security.h"
#include "platform/service_manager.h"

namespace zemora {

ServiceToolsDeps platformServiceToolsDeps() {
    return {
        .connect = &platform::connectServiceManager,
        // Registering a program that others can change would hand them the service's account.
        .executablePath = []() -> Result<std::filesystem::path> {
            auto program = platform::executablePath();
            // A failed lookup skips the check and is returned unchanged. A path that fails it is
            // replaced by an error naming its folder.
            if (program) {
                if (const auto verified = platform::verifyRootOnly(*program); !verified) {
                    return fail("refusing to install from " + pathText(program->parent_path()),
                                verified.error());
                }
            }
            return program;
        },
        .currentUserSID = &platform::currentUserSID,
        .clock = steadyWaitClock(),
    };
}

Logf fileLogf(StateDir& stateDir) {
    // get() runs before the logger is built, so the logger starts from a settled path or error.
    return makeFileLogf(stateDir.get(), &platform::appendToPrivateFile,
                        [] { return localRfc3339Stamp(std::chrono::system_clock::now()); });
}

}  // namespace zemora
