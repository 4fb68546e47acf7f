/*
 * Derives the whole tray display from the stage, the texts and mayConnect, keeping no state, so
 * equal inputs give equal contents.
 */
#include "app/tray_menu_content.h"

#include "components/stage_groups.h"
#include "components/status_pill_content.h"
#include "l10n/app_localizations.h"

TrayMenuContent TrayMenuContent::of(VpnStage stage, bool mayConnect,
                                    const AppLocalizations& texts) {
    TrayMenuContent content;
    content.status = StatusPillContent::nameOf(stage, texts);
    content.toolTip = texts.trayToolTip(content.status);
    const bool up = StageGroups::active(stage);
    content.toggle = up ? texts.trayDisconnect() : texts.trayConnect();
    // mayConnect limits connecting only: an active stage that is not busy can be disconnected even
    // when mayConnect is false.
    content.toggleEnabled = !StageGroups::busy(stage) && (up || mayConnect);
    content.showWindow = texts.trayShowWindow();
    content.quit = texts.trayQuit();
    // The status pill's colour, so the tray and the home screen agree.
    content.tint = StatusPillContent::of(stage, texts).color;
    return content;
}
