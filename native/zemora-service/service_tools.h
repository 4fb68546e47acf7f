#pragma once

#include <string>

#include "error.h"

namespace zemora {

// The service's name with the service manager.
inline constexpr const char* kServiceName = "ZemoraVPN";

// The tools behind the verbs install, uninstall, start and stop.
Status install();
Status uninstall();
// "start" starts the service; any other verb sends it the stop request.
Status control(const std::string& verb);

}  // namespace zemora
