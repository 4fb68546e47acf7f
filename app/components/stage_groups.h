#pragma once

#include "vpn/vpn_stage.h"

// The groups of stages the connection screens decide by.
namespace StageGroups {

// A tunnel is up, whether or not it has been verified.
constexpr bool active(VpnStage stage) {
    return stage == VpnStage::connected || stage == VpnStage::verifying ||
           stage == VpnStage::noInternet;
}

// A change is under way; the connect button takes no taps.
constexpr bool busy(VpnStage stage) {
    return stage == VpnStage::connecting || stage == VpnStage::disconnecting;
}

// The tunnel runs but is not (yet) verified.
constexpr bool partial(VpnStage stage) {
    return stage == VpnStage::verifying || stage == VpnStage::noInternet;
}

}  // namespace StageGroups
