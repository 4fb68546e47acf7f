#pragma once

#include <filesystem>
#include <memory>

#include "error.h"
#include "platform/tunnel_account.h"
#include "statedir.h"
#include "tunnel.h"

namespace zemora {

// The production forms of what the portable logic is given: everything from platform/.

// The full path of the tunnel program beside the running executable.
Result<std::filesystem::path> singboxPath();

// The account the tunnel program runs as (platform::tunnelAccount), or why there is none.
using TunnelAccountResult = Result<std::optional<platform::TunnelAccount>>;

StateDirSteps platformStateDirSteps(TunnelAccountResult account);

// The supervisor's needs; stateDir is shared so that the supervisor keeps it alive. The
// program runs as account and may read the configuration through its group.
TunnelDeps platformTunnelDeps(std::shared_ptr<StateDir> stateDir, TunnelAccountResult account);

}  // namespace zemora
