#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// Asks the IP-echo service, through whatever route the machine has (the tunnel, once it is
// up), for the address the machine is seen from.
class EgressProbe {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{std::chrono::seconds(8)};
    // An address is a few dozen bytes; a longer answer is not one.
    static constexpr qint64 maxAnswerBytes = 4096;

    // `timeout` bounds making the connection and each wait for the answer.
    // `extraTrustedCertificates`: authorities trusted besides the system's (see AppConfig).
    explicit EgressProbe(QUrl ipEchoUrl, std::chrono::milliseconds timeout = defaultTimeout,
                         QList<QSslCertificate> extraTrustedCertificates = {});

    // The trimmed body of the answer; none on any failure (a certificate that does not
    // hold among them), time-out, an empty body or one longer than maxAnswerBytes. The
    // HTTP status is not looked at: the service answers with the address or not at all.
    QCoro::Task<std::optional<QString>> probe() const;

private:
    QUrl ipEchoUrl_;
    std::chrono::milliseconds timeout_;
    QList<QSslCertificate> extraTrustedCertificates_;
};
