#pragma once

#include <memory>

#include "core/clock.h"
#include "core/config.h"
#include "vpn/vpn_engine.h"

// The platform's engine in its initial state, talking to the installed service over its
// control channel ($ZEMORA_PIPE on Linux, for development and tests) and probing the egress
// address at the configured IP-echo address.
std::unique_ptr<VpnEngine> createPlatformVpnEngine(Clock& clock, const AppConfig& config);
