#pragma once

#include "backend_state.h"
#include "router.h"

namespace zemora::devbackend {

// Paying with prepaid codes, and the free plan claimed through the chat bot (played here by
// the /bot/start page the claim link points at).
void installPlanRoutes(Router& router, BackendState& state);

}  // namespace zemora::devbackend
