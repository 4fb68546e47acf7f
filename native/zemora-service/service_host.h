#pragma once

#include <string>
#include <vector>

namespace zemora {

// The service host, run when the service manager started the process; returns the
// process's exit status when the service has ended.
int runService(const std::vector<std::string>& args);

}  // namespace zemora
