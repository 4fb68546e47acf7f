#pragma once

#include <QString>

#include "components/color_role.h"
#include "vpn/vpn_stage.h"

class AppLocalizations;

// What the tray icon shows for a stage: the mark tinted in the status pill's colour role, a
// tool tip, and its menu: the stage's name (a line that cannot be chosen), Connect or
// Disconnect (the connect button's action), Show window and Quit.
struct TrayMenuContent {
    // The stage's name as the status pill has it, in the language's own letters (not capitals).
    QString status;
    QString toolTip;
    // "Disconnect" while a tunnel is up, else "Connect", like the connect button's name.
    QString toggle;
    // Off while a change is under way, and off for "Connect" while there is no connect
    // button to tap (signed out, or the account may not connect).
    bool toggleEnabled = false;
    QString showWindow;
    QString quit;
    ColorRole tint = ColorRole::outline;

    // `mayConnect`: the home screen shows its connect button (signed in, account entitled).
    static TrayMenuContent of(VpnStage stage, bool mayConnect, const AppLocalizations& texts);

    friend bool operator==(const TrayMenuContent&, const TrayMenuContent&) = default;
};
