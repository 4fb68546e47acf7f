#include "service_install_hint.h"

namespace zemora {

ServiceInstallHint serviceInstallHint() {
    // Where the package installs the service; sudo gives the rights and records the user.
    return {"sudo /usr/lib/zemora/service/zemora-service install", false};
}

}  // namespace zemora
