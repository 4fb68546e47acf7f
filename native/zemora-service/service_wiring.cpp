/*
 * Binds the service tools and the file logger to the platform layer and the real clocks.
 */
#include "service_wiring.h"

#include <chrono>

#include "file_log.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/security.h"
#include "platform/service_manager.h"

namespace zemora {

ServiceToolsDeps platformServiceToolsDeps() {
    return {
        .connect = &platform::connectServiceManager,
        .executablePath = &platform::executablePath,
        .currentUserSID = &platform::currentUserSID,
        .clock = steadyWaitClock(),
    };
}

Logf fileLogf(StateDir& stateDir) {
    // The stamp is handed over as a callable, so the clock is read when it is called, not once
    // here.
    return makeFileLogf(stateDir.get(), &platform::appendToPrivateFile,
                        [] { return localRfc3339Stamp(std::chrono::system_clock::now()); });
}

}  // namespace zemora
