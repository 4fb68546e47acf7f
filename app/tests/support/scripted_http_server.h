#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QQueue>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <optional>
#include <utility>

class QTcpSocket;

// One answer the scripted server gives to the next request.
struct ScriptedReply {
    // How the reply ends.
    enum class Ending {
        complete,  // the whole reply, then the connection closes
        hang,      // all pieces but the last, then nothing while the connection stays open
        cutOff,    // all pieces but the last, then the connection is dropped
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Wait before anything of the reply goes out.
    std::chrono::milliseconds delay{0};
    // Read the request and never answer.
    bool silent = false;
    // Send the body in this many pieces, `pieceGap` apart (1: all at once).
    int pieces = 1;
    std::chrono::milliseconds pieceGap{0};
    // Send the body chunk-encoded, without Content-Length.
    bool chunked = false;
    Ending ending = Ending::complete;

    static ScriptedReply json(int status, const QJsonValue& body);
    static ScriptedReply text(int status, const QByteArray& body,
                              const QByteArray& contentType = "text/plain");
};

// A request as the scripted server received it.
struct RecordedRequest {
    QByteArray method;
    QString path;
    // The raw query after "?", none when the target had no "?" at all.
    std::optional<QString> query;
    // In the order received, names in lower case.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Every value sent under `name` (any case).
    QList<QByteArray> headerValues(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const { return !headerValues(name).isEmpty(); }
    QByteArray header(const QByteArray& name) const { return headerValues(name).value(0); }
    // The body parsed as one JSON value (undefined when there is no body).
    QJsonValue jsonBody() const;
};

// A tiny HTTP/1.1 server on 127.0.0.1 for tests that need a precise reply: it answers each
// request with the next scripted reply (404 when none is queued) and records the request.
// One request per connection; every reply closes its connection.
class ScriptedHttpServer {
public:
    ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    QUrl baseUrl() const;
    void enqueue(ScriptedReply reply);
    const QList<RecordedRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Forgets queued replies and recorded requests.
    void reset();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ScriptedReply& reply);
    void sendPiece(QTcpSocket* socket, const ScriptedReply& reply, int index);
    void finish(QTcpSocket* socket, const ScriptedReply& reply);

    QQueue<ScriptedReply> replies_;
    QList<RecordedRequest> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    // Last, so that it goes first: its sockets report their end to the members above.
    QTcpServer server_;
};
