#pragma once

#include <QString>
#include <optional>

#include "state/update_ui_state.h"
#include "state/vpn_ui_state.h"

class AppLocalizations;

// A message to the desktop's notification area: what changed while the user was not looking
// at the window. None is raised while the window is shown and has the focus: the screens say
// it there already.
struct DesktopNotice {
    QString title;
    QString body;

    // The tunnel became connected (with the exit IP), or dropped to the error stage (with the
    // text the home screen's error block shows). The minute's re-check that finds the same
    // connection again is no change.
    static std::optional<DesktopNotice> ofVpnChange(const VpnUiState& before,
                                                    const VpnUiState& after, bool windowFocused,
                                                    const AppLocalizations& texts);
    // A mandatory update was offered.
    static std::optional<DesktopNotice> ofUpdateChange(const UpdateUiState& before,
                                                       const UpdateUiState& after,
                                                       bool windowFocused,
                                                       const AppLocalizations& texts);
    // The window was closed while the tunnel is up, and the app went on in the tray.
    static DesktopNotice keptInTray(const AppLocalizations& texts);

    friend bool operator==(const DesktopNotice&, const DesktopNotice&) = default;
};
