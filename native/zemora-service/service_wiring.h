#pragma once

#include "log.h"
#include "service_tools.h"
#include "statedir.h"

namespace zemora {

// The production forms of what the service tools and the service host are given.

ServiceToolsDeps platformServiceToolsDeps();

// fileLogf: the service host's log function, appending to service.log in the state
// directory (made and locked down here, at service start); a logger that does nothing when
// the state directory is not available.
Logf fileLogf(StateDir& stateDir);

}  // namespace zemora
