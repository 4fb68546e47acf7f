#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

#include "vpn/vpn_stage.h"

// One event of the engine's status stream.
struct VpnStatus {
    VpnStage stage = VpnStage::disconnected;
    // The public address seen from outside; only with `connected`.
    std::optional<QString> egressIp = std::nullopt;
    // The failure text; only with `error`.
    std::optional<QString> message = std::nullopt;

    friend bool operator==(const VpnStatus&, const VpnStatus&) = default;
};
Q_DECLARE_METATYPE(VpnStatus)
