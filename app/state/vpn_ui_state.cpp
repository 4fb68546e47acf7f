/*
 * Derives new tunnel states as changed copies: the state passed in is never modified, and the
 * caller stores the result.
 */
#include "state/vpn_ui_state.h"

VpnUiState VpnUiState::copyWith(const VpnUiStateChange& change) const {
    VpnUiState next = *this;
    if (change.stage) {
        next.stage = *change.stage;
    }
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

VpnUiState withTunnelOnChosenServer(const VpnUiState& state) {
    VpnUiState next = state;
    next.tunnelServer = state.server;
    return next;
}

// Compares ids only. With the tunnel up and tunnelServer none, choosing a server gives true and
// staying on none gives false.
bool choiceNeedsReconnect(const VpnUiState& state, const std::optional<ServerInfo>& server) {
    const bool up = state.stage == VpnStage::connected || state.stage == VpnStage::verifying ||
                    state.stage == VpnStage::noInternet;
    const auto idOf = [](const std::optional<ServerInfo>& info) {
        return info ? std::optional<QString>(info->id) : std::nullopt;
    };
    return up && idOf(server) != idOf(state.tunnelServer);
}

// Takes the whole optional because none is a real choice here, whereas an empty field in
// VpnUiStateChange means "keep".
VpnUiState withServer(const VpnUiState& state, std::optional<ServerInfo> server) {
    VpnUiState next = state;
    next.server = std::move(server);
    return next;
}
