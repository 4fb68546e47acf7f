/*
 * Listens on a local socket in a temporary folder and plays the tunnel service from a table of
 * replies keyed by op. Each connection carries one request: its line is recorded raw and parsed,
 * the matching reply is written, and the connection is closed. Replies are looked up when the
 * request arrives, so a test can change them between requests.
 */
#include "support/scripted_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

ScriptedService::ScriptedService() {
    replies_.insert(QStringLiteral("start"), R"({"ok":true})");
    replies_.insert(QStringLiteral("stop"), R"({"ok":true,"running":false})");
    setRunning(true);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] { accept(); });
    server_.listen(dir_.filePath(QStringLiteral("svc.sock")));
}

// The name a client opens: the socket's path, or on Windows the named pipe's full name.
QString ScriptedService::socketPath() const {
    return server_.fullServerName();
}

// Only a running tunnel has a pid, so the default status reply is
// {"log":[],"ok":true,"pid":4242,"running":true}.
void ScriptedService::setRunning(bool running, const QStringList& log) {
    QJsonObject reply{{QStringLiteral("ok"), true}, {QStringLiteral("running"), running}};
    if (running) {
        reply.insert(QStringLiteral("pid"), 4242);
    }
    reply.insert(QStringLiteral("log"), QJsonArray::fromStringList(log));
    setReply(QStringLiteral("status"), QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

int ScriptedService::count(const QString& op) const {
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const QJsonObject& request) {
        return request.value(QStringLiteral("op")).toString() == op;
    }));
}

void ScriptedService::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Each connection has its own buffer, kept alive by the handler that captures it.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf('\n');
            // A request may arrive in parts; nothing is recorded until its line feed is there.
            if (end < 0) {
                return;
            }
            const QByteArray line = buffer->left(end);
            buffer->clear();
            lines_.append(line);
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            requests_.append(request);
            // An op without a reply, or a line that is not a JSON object, finds an empty one and
            // just gets the connection closed.
            const QByteArray reply = replies_.value(request.value(QStringLiteral("op")).toString());
            if (!reply.isEmpty()) {
                socket->write(reply + '\n');
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
