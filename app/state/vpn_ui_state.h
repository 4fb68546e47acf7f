#pragma once

#include <QtQml/qqmlregistration.h>

#include <QMetaType>
#include <QString>
#include <optional>

#include "api/service_models.h"
#include "vpn/vpn_stage.h"

// What copyWith changes; a field left empty keeps its value. The clear flags set that field
// to none and win over a value given with them.
struct VpnUiStateChange {
    std::optional<VpnStage> stage = std::nullopt;
    std::optional<QString> egressIp = std::nullopt;
    std::optional<QString> error = std::nullopt;
    std::optional<bool> adblockEnabled = std::nullopt;
    bool clearEgressIp = false;
    bool clearError = false;
};

// The tunnel as the screens see it; replaced whole on every change.
struct VpnUiState {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(VpnStageType::VpnStage stage MEMBER stage)
    Q_PROPERTY(bool hasEgressIp READ hasEgressIp)
    // Empty when there is none.
    Q_PROPERTY(QString egressIp READ egressIpOrEmpty)
    Q_PROPERTY(bool hasServer READ hasServer)
    // An empty record when the backend chooses.
    Q_PROPERTY(ServerInfo server READ serverOrEmpty)
    Q_PROPERTY(bool adblockEnabled MEMBER adblockEnabled)
    Q_PROPERTY(bool hasError READ hasError)
    // Empty when there is none.
    Q_PROPERTY(QString error READ errorOrEmpty)

public:
    VpnStage stage = VpnStage::disconnected;
    // The public address from the last `connected` event.
    std::optional<QString> egressIp = std::nullopt;
    // The chosen location; none means the backend chooses.
    std::optional<ServerInfo> server = std::nullopt;
    // The location the tunnel was asked for when it was brought up (or found running): a
    // choice made since applies only from the next connection. None means the backend's
    // choice, or that no tunnel was asked for yet.
    std::optional<ServerInfo> tunnelServer = std::nullopt;
    // Ad blocking is requested for the next connection.
    bool adblockEnabled = false;
    // An error code ("no_nodes_available", "device_limit_reached", "throttled:<seconds>") or
    // a message shown as it stands; set together with stage `error`.
    std::optional<QString> error = std::nullopt;

    bool hasEgressIp() const { return egressIp.has_value(); }
    QString egressIpOrEmpty() const { return egressIp.value_or(QString()); }
    bool hasServer() const { return server.has_value(); }
    ServerInfo serverOrEmpty() const { return server.value_or(ServerInfo{}); }
    bool hasError() const { return error.has_value(); }
    QString errorOrEmpty() const { return error.value_or(QString()); }

    // Never changes `server`; see withServer.
    VpnUiState copyWith(const VpnUiStateChange& change) const;
    friend bool operator==(const VpnUiState&, const VpnUiState&) = default;
};
Q_DECLARE_METATYPE(VpnUiState)

// `state` with another server and every other field kept.
VpnUiState withServer(const VpnUiState& state, std::optional<ServerInfo> server);
// `state` with the tunnel's location set to the chosen one, as a connection asks for it.
VpnUiState withTunnelOnChosenServer(const VpnUiState& state);
// A choice of `server` now would not reach the tunnel that is up until it is reconnected.
bool choiceNeedsReconnect(const VpnUiState& state, const std::optional<ServerInfo>& server);
