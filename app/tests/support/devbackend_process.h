#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>
#include <QUrl>

// The stand-in backend (tools/devbackend) as a process on a free loopback port, with
// access to its /test/ controls. The executable comes from ZEMORA_DEVBACKEND, which the
// build sets for the tests that use it.
class DevbackendProcess {
public:
    explicit DevbackendProcess(const QStringList& extraArguments = {});
    ~DevbackendProcess();
    DevbackendProcess(const DevbackendProcess&) = delete;
    DevbackendProcess& operator=(const DevbackendProcess&) = delete;

    // Empty when it could not be started; `startError` then says why.
    const QUrl& baseUrl() const { return baseUrl_; }
    const QString& startError() const { return startError_; }

    // The parsed JSON reply of GET/POST on a /test/ path; throws on a failing status.
    QCoro::Task<QJsonValue> get(QString pathAndQuery);
    QCoro::Task<QJsonValue> post(QString path, QJsonValue body);

private:
    QProcess process_;
    QNetworkAccessManager network_;
    QUrl baseUrl_;
    QString startError_;
};
