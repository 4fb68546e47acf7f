#pragma once

#include "../error.h"

namespace zemora::platform {

// Whether the service manager started this process (then it becomes the service host
// whatever its arguments are). A console run is never mistaken for it.
Result<bool> startedByServiceManager();

}  // namespace zemora::platform
