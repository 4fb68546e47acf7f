#include "platform_wiring.h"

#include <utility>

#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/security.h"
#include "path_text.h"
#include "tunnel_program.h"

namespace zemora {

Result<std::filesystem::path> singboxPath() {
    auto program = tunnelProgramBeside(platform::executablePath(), platform::tunnelProgramName());
    if (!program) {
        return program;
    }
    // Whoever can change the program or a folder above it would run as the tunnel.
    if (const auto verified = platform::verifyRootOnly(*program); !verified) {
        return fail("refusing to run " + pathText(*program), verified.error());
    }
    return program;
}

StateDirSteps platformStateDirSteps() {
    return {
        .locate = &platform::stateDirPath,
        .createDirectories = &platform::createPrivateDirectories,
        .verifyParents = &platform::verifyRootOnly,
        .lockDown = &platform::lockDown,
        .takeOverEntries = &platform::takeOverEntries,
    };
}

TunnelDeps platformTunnelDeps(std::shared_ptr<StateDir> stateDir) {
    return {
        .spawn = &platform::spawnProcess,
        .locateProgram = &singboxPath,
        .stateDir = [stateDir = std::move(stateDir)] { return stateDir->get(); },
        .writeFile = &platform::writePrivateFile,
    };
}

}  // namespace zemora
