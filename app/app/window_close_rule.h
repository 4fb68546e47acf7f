#pragma once

#include "vpn/vpn_stage.h"

// What closing the window does. While a tunnel is up or a change of it is under way, and the
// desktop has a tray, the app goes on in the tray, so the tunnel keeps a holder that watches
// it and can bring it down; the first time in a run it says so in a notification. Otherwise
// closing the window quits; without a tray to come back from, it brings the tunnel down
// first, as the tray's Quit does, so that no tunnel outlives the app that shows it.
struct WindowCloseRule {
    enum class Outcome {
        quit,
        disconnectThenQuit,
        hideToTray,
    };

    Outcome outcome = Outcome::quit;
    // Tell the user that the app went on in the tray.
    bool notice = false;

    // `trayShown`: the tray icon is on the desktop. `toldBefore`: the notice was given
    // already in this run.
    static WindowCloseRule of(bool trayShown, VpnStage stage, bool toldBefore);

    friend bool operator==(const WindowCloseRule&, const WindowCloseRule&) = default;
};
