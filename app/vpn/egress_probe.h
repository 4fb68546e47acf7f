#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// Asks the IP-echo service, through whatever route the machine has (the tunnel, once it is
// up), for the address the machine is seen from.
class EgressProbe {
public:
    // `timeout` bounds making the connection and each wait for the answer.
    explicit EgressProbe(QUrl ipEchoUrl,
                         std::chrono::milliseconds timeout = std::chrono::seconds(8));

    // The trimmed body of the answer; none on any failure, time-out or an empty body. The
    // HTTP status is not looked at: the service answers with the address or not at all.
    QCoro::Task<std::optional<QString>> probe() const;

private:
    QUrl ipEchoUrl_;
    std::chrono::milliseconds timeout_;
};
