/*
 * Builds changed copies of the tunnel state; the original stays as it was.
 */
#include "state/vpn_ui_state.h"

VpnUiState VpnUiState::copyWith(const VpnUiStateChange& change) const {
    VpnUiState next = *this;
    if (change.stage) {
        next.stage = *change.stage;
    }
    // Tested first, so clearing wins over an address given with it.
    if (change.clearEgressIp) {
        next.egressIp.reset();
    } else if (change.egressIp) {
        next.egressIp = change.egressIp;
    }
    if (change.clearError) {
        next.error.reset();
    } else if (change.error) {
        next.error = change.error;
    }
    if (change.adblockEnabled) {
        next.adblockEnabled = *change.adblockEnabled;
    }
    return next;
}

// Separate from copyWith because here an empty `server` is itself a choice, not "keep".
VpnUiState withServer(const VpnUiState& state, std::optional<ServerInfo> server) {
    VpnUiState next = state;
    next.server = std::move(server);
    return next;
}
