/*
 * Maps a connection stage to what two views show: a pill's colour role and capitalised name, and a
 * glow's colour role and opacity. Each result depends on the arguments alone, so callers ask again
 * whenever the stage or the language changes. The switches have no default label, which lets a
 * compiler that checks enum switches point at a newly added stage.
 */
#include "components/status_pill_content.h"

#include <QLocale>

#include "l10n/app_localizations.h"

StatusPillContent StatusPillContent::of(VpnStage stage, const AppLocalizations& texts) {
    StatusPillContent content;
    switch (stage) {
        case VpnStage::disconnected:
            content.color = ColorRole::outline;
            break;
        case VpnStage::connecting:
        case VpnStage::verifying:
        case VpnStage::disconnecting:
            content.color = ColorRole::tertiary;
            break;
        case VpnStage::connected:
            content.color = ColorRole::primary;
            break;
        case VpnStage::noInternet:
        case VpnStage::error:
            content.color = ColorRole::error;
            break;
    }
    // The locale comes from the texts and not from the system, so the capitals follow the language
    // on screen: in Turkish, "i" can become "İ".
    content.text = QLocale(texts.localeName()).toUpper(nameOf(stage, texts));
    return content;
}

QString StatusPillContent::nameOf(VpnStage stage, const AppLocalizations& texts) {
    switch (stage) {
        case VpnStage::disconnected:
            return texts.statusDisconnected();
        case VpnStage::connecting:
            return texts.statusConnecting();
        case VpnStage::verifying:
            return texts.statusVerifying();
        case VpnStage::connected:
            return texts.statusConnected();
        case VpnStage::noInternet:
            return texts.statusNoInternet();
        case VpnStage::disconnecting:
            return texts.statusDisconnecting();
        case VpnStage::error:
            return texts.statusError();
    }
    // Reached only by a value not listed above. It reads as disconnected, which matches the
    // outline colour that of() keeps by default for such a value.
    return texts.statusDisconnected();
}

StateGlowContent StateGlowContent::of(VpnStage stage) {
    StateGlowContent glow;
    switch (stage) {
        case VpnStage::connected:
        case VpnStage::disconnected:
            glow.color = ColorRole::primary;
            break;
        case VpnStage::connecting:
        case VpnStage::verifying:
        case VpnStage::disconnecting:
        // The pill shows this stage in the error role; the glow keeps it with the transitional
        // stages.
        case VpnStage::noInternet:
            glow.color = ColorRole::tertiary;
            break;
        case VpnStage::error:
            glow.color = ColorRole::error;
            break;
    }
    // Connected and disconnected share the primary role, so the opacity alone tells their glows
    // apart: 0.11 against 0.04.
    glow.opacity = stage == VpnStage::disconnected ? 0.04 : 0.11;
    return glow;
}
