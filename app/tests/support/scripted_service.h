#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QString>
#include <QTemporaryDir>

// A stand-in for the tunnel service on a local socket of its own (a named pipe on Windows), for
// tests of the app's side: it answers each request line by its "op" with the reply set for that op,
// and records the requests. Runs in the test's own event loop, so the test's account is the
// server's.
class ScriptedService {
public:
    ScriptedService();
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    QString socketPath() const;

    // The reply line sent for each op (a line feed is added). An empty reply closes the
    // connection without answering.
    void setReply(const QString& op, const QByteArray& reply) { replies_[op] = reply; }
    // The status reply of a running tunnel, or of one that has stopped with `log`.
    void setRunning(bool running, const QStringList& log = {});

    const QList<QJsonObject>& requests() const { return requests_; }
    int count(const QString& op) const;
    // The raw request lines, as received.
    const QList<QByteArray>& lines() const { return lines_; }

private:
    void accept();

    QTemporaryDir dir_;
    QHash<QString, QByteArray> replies_;
    QList<QJsonObject> requests_;
    QList<QByteArray> lines_;
    QLocalServer server_;
};
