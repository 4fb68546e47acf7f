/*
 * Maps each stage to its enumerator's spelling through a switch without a default label, so a
 * compiler that warns about unhandled enumerators can point out a stage added without a name.
 */
#include "vpn/vpn_stage.h"

QString vpnStageName(VpnStage stage) {
    switch (stage) {
        case VpnStage::disconnected:
            return QStringLiteral("disconnected");
        case VpnStage::connecting:
            return QStringLiteral("connecting");
        case VpnStage::verifying:
            return QStringLiteral("verifying");
        case VpnStage::connected:
            return QStringLiteral("connected");
        case VpnStage::noInternet:
            return QStringLiteral("noInternet");
        case VpnStage::disconnecting:
            return QStringLiteral("disconnecting");
        case VpnStage::error:
            return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QStringLiteral("unknown");
}
