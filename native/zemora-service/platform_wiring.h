#pragma once

#include <filesystem>
#include <memory>

#include "error.h"
#include "statedir.h"
#include "tunnel.h"

namespace zemora {

// The production forms of what the portable logic is given: everything from platform/.

// The full path of the tunnel program beside the running executable.
Result<std::filesystem::path> singboxPath();

StateDirSteps platformStateDirSteps();

// The supervisor's needs; stateDir is shared so that the supervisor keeps it alive.
TunnelDeps platformTunnelDeps(std::shared_ptr<StateDir> stateDir);

}  // namespace zemora
