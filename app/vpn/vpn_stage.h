#pragma once

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

// The stage of the connection, as the engine reports it and the screens show it.
namespace VpnStageType {
Q_NAMESPACE
QML_ELEMENT
enum class VpnStage {
    disconnected,
    connecting,
    verifying,
    connected,
    noInternet,
    disconnecting,
    error,
};
Q_ENUM_NS(VpnStage)
}  // namespace VpnStageType
using VpnStageType::VpnStage;

// The stage's name as written in code ("noInternet"), for logs and test messages.
QString vpnStageName(VpnStage stage);
