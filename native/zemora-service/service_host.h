#pragma once

#include <string>
#include <vector>

namespace zemora {

// runService: the service host, run when the service manager started the process. It
// serves the control channel for the user named in args ("<program> run <sid>") under the
// platform's service dispatcher, logging to service.log, and returns the process's exit
// status when the service has ended: 0 on Windows, where the service manager has the
// service's exit code already; the service's exit code on Linux, where systemd reads it
// from the process.
int runService(const std::vector<std::string>& args);

}  // namespace zemora
