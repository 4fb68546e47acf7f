#include "platform_wiring.h"

#include <utility>

#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/security.h"
#include "tunnel_program.h"

namespace zemora {

Result<std::filesystem::path> singboxPath() {
    return tunnelProgramBeside(platform::executablePath(), platform::tunnelProgramName());
}

StateDirSteps platformStateDirSteps() {
    return {
        .locate = &platform::stateDirPath,
        .createDirectories = &platform::createPrivateDirectories,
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
