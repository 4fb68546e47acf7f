#include "service_host.h"

#include "console_log.h"

namespace zemora {

int runService(const std::vector<std::string>& /*args*/) {
    // Running under the service manager is not part of this build yet; say so and fail
    // rather than report a service that does nothing.
    consoleLogf()("service failed: the service host is not available in this build yet");
    return 1;
}

}  // namespace zemora
