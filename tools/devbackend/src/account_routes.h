#pragma once

#include "backend_state.h"
#include "router.h"

namespace zemora::devbackend {

// Creating an account, logging in by number, the account status and deleting the account.
void installAccountRoutes(Router& router, BackendState& state);

}  // namespace zemora::devbackend
