#pragma once

#include <string_view>

#include "checks/config_checker.h"
#include "error.h"

namespace zemora {

// The allow-list (ConfigChecker) over one configuration on its own, giving the configuration
// that passes as a CheckedConfig; text that is not JSON is refused as "unsafe config: not
// JSON".
Result<CheckedConfig> checkTunnelConfig(std::string_view config);

}  // namespace zemora
