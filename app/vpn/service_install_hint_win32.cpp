#include "service_install_hint.h"

namespace zemora {

ServiceInstallHint serviceInstallHint() {
    // Run where the installer put it, from a prompt opened as administrator.
    return {"zemora-service.exe install", true};
}

}  // namespace zemora
