#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server_catalog.h"

namespace zemora::devbackend {

// The tunnel configuration the subscription answer carries: a tun inbound, the location's
// node as the "proxy" outbound (its tag is the location id), and with ad blocking a block
// rule for the ad list.
nlohmann::json tunnelConfig(const ServerLocation& location, bool adblock,
                            const std::string& tunnelUserId);

}  // namespace zemora::devbackend
