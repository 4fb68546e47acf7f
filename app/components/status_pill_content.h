#pragma once

#include <QString>

#include "components/color_role.h"
#include "vpn/vpn_stage.h"

class AppLocalizations;

// What the status pill shows for a stage: the stage's name, written in capitals by the
// language's own rules, and the colour role of its dot, text and fill.
struct StatusPillContent {
    QString text;
    ColorRole color = ColorRole::outline;

    static StatusPillContent of(VpnStage stage, const AppLocalizations& texts);
    // The stage's name as written, before the pill puts it in capitals (the tray menu shows
    // it so).
    static QString nameOf(VpnStage stage, const AppLocalizations& texts);
};

// The screen-wide glow behind the home screen for a stage.
struct StateGlowContent {
    ColorRole color = ColorRole::primary;
    double opacity = 0.04;

    static StateGlowContent of(VpnStage stage);
};
