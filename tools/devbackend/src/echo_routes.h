#pragma once

#include "router.h"

namespace zemora::devbackend {

// The address every caller is "seen from": a fixed documentation address, since the
// stand-in tunnel carries no traffic.
inline constexpr const char* kEgressAddress = "203.0.113.7";

// The IP-echo service: GET /ip answers the caller's public address as plain text.
void installEchoRoutes(Router& router);

}  // namespace zemora::devbackend
