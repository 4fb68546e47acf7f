#pragma once

#include "backend_state.h"
#include "router.h"

namespace zemora::devbackend {

// Linking a recovery e-mail to the account, removing it, and recovering a forgotten number
// with a code sent to that address.
void installEmailRoutes(Router& router, BackendState& state);

}  // namespace zemora::devbackend
