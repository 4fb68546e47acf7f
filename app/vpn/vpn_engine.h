#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QObject>

#include "api/tunnel_config.h"
#include "vpn/vpn_status.h"

// The app's single point of control over the tunnel. Everything that happens is reported
// through statusChanged; an event reaches only the receivers connected at that moment.
class VpnEngine : public QObject {
    Q_OBJECT

public:
    ~VpnEngine() override;

    // True when the tunnel can be driven; throws otherwise.
    virtual QCoro::Task<bool> prepare() = 0;
    // Completes once the request was handled; the outcome arrives as events. Never throws.
    virtual QCoro::Task<> start(TunnelConfig config) = 0;
    // Completes once the request was handled. Never throws.
    virtual QCoro::Task<> stop() = 0;
    // Asks the service whether it runs a tunnel already (one left by an earlier run of the
    // app) and, when it does, verifies it from the outside as after a start; the outcome
    // arrives as events. Nothing is reported when no tunnel runs or the service cannot be
    // reached. Answers whether a tunnel was found. Never throws.
    virtual QCoro::Task<bool> adopt() = 0;
    // For support: what the service says of the tunnel (whether it runs, its last output
    // lines), or why it could not be asked. Never throws.
    virtual QCoro::Task<QString> serviceReport() = 0;

signals:
    // The status stream.
    void statusChanged(const VpnStatus& status);

protected:
    explicit VpnEngine(QObject* parent = nullptr);
};
