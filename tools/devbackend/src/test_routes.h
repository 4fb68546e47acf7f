#pragma once

#include <httplib.h>

#include "backend_state.h"

namespace zemora::devbackend {

// The /test/ controls: canned or delayed answers, the codes a user would read in their mail
// or on a card, the recorded requests, publishing an update, moving the clock, changing an
// account, and starting over. They go straight onto the server, so they are neither
// recorded nor overridable.
void installTestRoutes(httplib::Server& server, BackendState& state);

}  // namespace zemora::devbackend
