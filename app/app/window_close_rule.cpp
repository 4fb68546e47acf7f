#include "app/window_close_rule.h"

WindowCloseRule WindowCloseRule::of(bool trayShown, VpnStage stage, bool toldBefore) {
    // `error` may leave a tunnel program behind (a stop that failed), but nothing is watching
    // it any more either way; like `disconnected`, there is nothing for the tray to hold.
    const bool tunnelInPlay = stage != VpnStage::disconnected && stage != VpnStage::error;
    if (!tunnelInPlay) {
        return WindowCloseRule{Outcome::quit, false};
    }
    if (!trayShown) {
        return WindowCloseRule{Outcome::disconnectThenQuit, false};
    }
    return WindowCloseRule{Outcome::hideToTray, !toldBefore};
}
