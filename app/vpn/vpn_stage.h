#pragma once

#include <QMetaType>
#include <QString>

// The stage of the connection, as the engine reports it and the screens show it.
enum class VpnStage {
    disconnected,
    connecting,
    verifying,
    connected,
    noInternet,
    disconnecting,
    error,
};

// The stage's name as written in code ("noInternet"), for logs and test messages.
QString vpnStageName(VpnStage stage);
