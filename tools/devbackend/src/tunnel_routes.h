#pragma once

#include "backend_state.h"
#include "router.h"

namespace zemora::devbackend {

// The server locations and the subscription answer: the tunnel configuration for a
// location, which only a device registered with the account may fetch.
void installTunnelRoutes(Router& router, BackendState& state);

}  // namespace zemora::devbackend
