#pragma once

#include "backend_state.h"
#include "router.h"

namespace zemora::devbackend {

// Registering this installation as one of the account's devices, listing them, and
// removing one.
void installDeviceRoutes(Router& router, BackendState& state);

}  // namespace zemora::devbackend
