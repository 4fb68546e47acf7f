#pragma once

#include "backend_state.h"
#include "router.h"

namespace zemora::devbackend {

// The update check and the installer downloads.
void installUpdateRoutes(Router& router, BackendState& state);

}  // namespace zemora::devbackend
