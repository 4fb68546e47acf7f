#include "components/status_pill_content.h"

#include <QLocale>

#include "l10n/app_localizations.h"

StatusPillContent StatusPillContent::of(VpnStage stage, const AppLocalizations& texts) {
    StatusPillContent content;
    QString name;
    switch (stage) {
        case VpnStage::disconnected:
            name = texts.statusDisconnected();
            content.color = ColorRole::outline;
            break;
        case VpnStage::connecting:
            name = texts.statusConnecting();
            content.color = ColorRole::tertiary;
            break;
        case VpnStage::verifying:
            name = texts.statusVerifying();
            content.color = ColorRole::tertiary;
            break;
        case VpnStage::connected:
            name = texts.statusConnected();
            content.color = ColorRole::primary;
            break;
        case VpnStage::noInternet:
            name = texts.statusNoInternet();
            content.color = ColorRole::error;
            break;
        case VpnStage::disconnecting:
            name = texts.statusDisconnecting();
            content.color = ColorRole::tertiary;
            break;
        case VpnStage::error:
            name = texts.statusError();
            content.color = ColorRole::error;
            break;
    }
    content.text = QLocale(texts.localeName()).toUpper(name);
    return content;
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
        case VpnStage::noInternet:
            glow.color = ColorRole::tertiary;
            break;
        case VpnStage::error:
            glow.color = ColorRole::error;
            break;
    }
    glow.opacity = stage == VpnStage::disconnected ? 0.04 : 0.11;
    return glow;
}
