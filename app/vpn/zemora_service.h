#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QStringList>
#include <stdexcept>
#include <string>

#include "api/tunnel_config.h"
#include "vpn/service_channel.h"

// The status reply as the app keeps it.
struct ServiceStatus {
    // True only when the reply's "running" is the JSON value true.
    bool running = false;
    // The tunnel program's most recent output lines; empty when the reply has none.
    QStringList log;

    static ServiceStatus fromReply(const QJsonObject& reply);
};

// The service answered but refused the request. The text form is "Bad state: " followed by
// the service's own reason.
class ServiceStateError : public std::runtime_error {
public:
    explicit ServiceStateError(const QString& reason);
};

// The service's operations, each one exchange over the control channel. Failures of the
// exchange itself (ServiceUnavailableException, ServiceReplyError) pass through unchanged.
class ZemoraService {
public:
    explicit ZemoraService(ServiceChannel channel);

    QCoro::Task<ServiceStatus> status() const;
    // Whether a status exchange succeeds; false when the service cannot be reached, any
    // other failure passes on.
    QCoro::Task<bool> reachable() const;
    // Throws ServiceStateError when the service refuses.
    QCoro::Task<> start(TunnelConfig config) const;
    QCoro::Task<> stop() const;

    // The request line of a start: the configuration travels as received, after "op".
    static std::string startRequest(const TunnelConfig& config);

private:
    ServiceChannel channel_;
};
