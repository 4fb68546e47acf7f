/*
 * Brings the in-memory backend to its starting state and back to it. seed makes and logs the
 * prepaid codes and sets the offered update, and reset empties the stores and then calls seed, so
 * a reset ends with the same configured update as a start.
 */
#include "backend_state.h"

#include <string>
#include <utility>

namespace zemora::devbackend {

// Members are initialised in the order they are declared, so settings and random must stay ahead
// of the stores and the journal that take them.
BackendState::BackendState(EventLog& eventLog, BackendSettings backendSettings)
    : log(eventLog), settings(std::move(backendSettings)) {}

void BackendState::seed() {
    for (const auto& code : prepaid.seed()) {
        log.line("prepaid code " + code.code + " (" + std::to_string(code.months) +
                 (code.months == 1 ? " month)" : " months)"));
    }
    if (settings.initialUpdate) {
        logRelease(log, updates.publish(*settings.initialUpdate));
    } else {
        // Without a configured update, this also takes back one that was published since the last
        // seed.
        updates.withdraw();
    }
}

void BackendState::reset() {
    accounts.clear();
    otps.clear();
    freePlanClaims.clear();
    overrides.clear();
    journal.clear();
    tunnelFake.set(std::nullopt);
    clock.reset();
    log.line(
        "reset: every account, code, queued answer, recorded request and tunnel fake forgotten");
    seed();
}

void logRelease(EventLog& log, const UpdateRelease& release) {
    log.line("update " + release.manifest.version + " (" +
             std::to_string(release.manifest.buildNumber) + ") published for " +
             release.manifest.platform + ": /downloads/" + release.fileName + ", " +
             std::to_string(release.bytes->size()) + " bytes, sha256 " + release.sha256);
}

}  // namespace zemora::devbackend
