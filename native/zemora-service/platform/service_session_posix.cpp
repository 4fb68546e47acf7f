#include <cstdlib>
#include <string_view>

#include "service_session.h"
#include "systemd_environment_posix.h"

namespace zemora::platform {

Result<bool> startedByServiceManager() {
    // systemd starts the host with the environment of the unit install wrote: its own
    // variable, and INVOCATION_ID, which systemd gives every unit's processes. A shell can
    // carry INVOCATION_ID (a terminal that runs as a user unit hands it to its shells), but
    // not the unit's variable as well unless someone sets it on purpose; so `run <uid>`
    // typed in a console stays a usage error.
    const char* marker = std::getenv(kServiceManagerVariable);
    const char* invocation = std::getenv(kInvocationIdVariable);
    return marker != nullptr && std::string_view(marker) == kServiceManagerValue &&
           invocation != nullptr && *invocation != '\0';
}

}  // namespace zemora::platform
