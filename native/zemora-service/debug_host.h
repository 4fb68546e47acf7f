#pragma once

#include "error.h"
#include "log.h"

namespace zemora {

// The text shown when `debug` is run from a shell that is not elevated.
inline constexpr const char* kNeedsElevation =
    "debug mode needs an elevated shell:\n"
    "  the tunnel cannot create its adapter unelevated, and the state\n"
    "  directory is readable only by SYSTEM and Administrators.";

// The console host: serves the control channel for the current user with a tunnel supervisor
// of its own, logging through logf, until the process is ended from outside. It returns only
// when it cannot start or cannot listen, with the message to print.
Status runDebugHost(const Logf& logf);

}  // namespace zemora
