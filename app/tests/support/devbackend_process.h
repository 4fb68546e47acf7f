#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include "api/bff_client.h"

// How the stand-in serves HTTPS: on a certificate it issues itself from a test authority
// made for this process, spoiled as `fault` says ("none", "wrong-host", "expired",
// "self-signed", "untrusted-authority").
struct DevbackendTls {
    QString fault = QStringLiteral("none");
};

// The stand-in backend (tools/devbackend) as a process on a free loopback port, with
// access to its /test/ controls. The executable comes from ZEMORA_DEVBACKEND, which the
// build sets for the tests that use it.
class DevbackendProcess {
public:
    explicit DevbackendProcess(const QStringList& extraArguments = {},
                               std::optional<DevbackendTls> tls = std::nullopt);
    ~DevbackendProcess();
    DevbackendProcess(const DevbackendProcess&) = delete;
    DevbackendProcess& operator=(const DevbackendProcess&) = delete;

    // Empty when it could not be started; `startError` then says why. Over HTTPS the
    // address is https://127.0.0.1:<port>, which the server's certificate names (a
    // wrong-host one excepted).
    const QUrl& baseUrl() const { return baseUrl_; }
    // The test authority a client must trust to accept the server (empty over plain HTTP).
    const QList<QSslCertificate>& authorities() const { return authorities_; }
    QString authorityFile() const;
    const QString& startError() const { return startError_; }

    // The parsed JSON reply of GET/POST on a /test/ path; throws on a failing status.
    QCoro::Task<QJsonValue> get(QString pathAndQuery);
    QCoro::Task<QJsonValue> post(QString path, QJsonValue body);
    // How many TLS handshakes clients that dial the address (baseUrl) have begun: the
    // controls' own go by the name "localhost" and are not counted.
    QCoro::Task<int> handshakesByAddress();

private:
    QNetworkRequest controlRequest(const QString& pathAndQuery) const;

    QProcess process_;
    QNetworkAccessManager network_;
    QTemporaryDir authorityFolder_;
    QList<QSslCertificate> authorities_;
    QUrl baseUrl_;
    // Where the /test/ controls are sent: by name over HTTPS, so that their handshakes are
    // told apart from those of the client under test.
    QUrl controlUrl_;
    QString startError_;
};

// `options` for a backend client that trusts the test authority of `backend`.
BffClientOptions trustingOptions(const DevbackendProcess& backend, BffClientOptions options = {});
