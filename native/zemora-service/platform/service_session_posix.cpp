#include "service_session.h"

namespace zemora::platform {

// A Linux run is started from a shell or by the debug host's user; recognising a start by
// the init system comes with the service-manager host.
Result<bool> startedByServiceManager() {
    return false;
}

}  // namespace zemora::platform
