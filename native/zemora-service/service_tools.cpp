#include "service_tools.h"

namespace zemora {

// Registration with the service manager is not part of this build yet; each tool says so
// plainly instead of pretending to have done its work.

Status install() {
    return fail("installing the service is not available in this build yet");
}

Status uninstall() {
    return fail("removing the service is not available in this build yet");
}

Status control(const std::string& verb) {
    return fail("controlling the service (" + verb + ") is not available in this build yet");
}

}  // namespace zemora
