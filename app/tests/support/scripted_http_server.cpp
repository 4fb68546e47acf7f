/*
 * Plays queued replies to HTTP clients and records what they asked. A connection serves one
 * request: accept() wires the socket, readFrom() collects bytes until the request is complete and
 * takes the next reply, and answer(), sendPiece() and finish() send it, with timers between the
 * steps. It all runs on the event loop of the server's thread, so a test must keep that loop
 * turning while it waits for an answer.
 */
#include "support/scripted_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

// The size is in hex, so 26 bytes are announced as 1a. Empty data would give "0" and a blank line,
// which is the end mark of a chunked body, so sendPiece() leaves empty pieces out.
QByteArray chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

}  // namespace

ScriptedReply ScriptedReply::json(int status, const QJsonValue& body) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers.emplaceBack("Content-Type", "application/json");
    if (body.isObject()) {
        reply.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        reply.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A bare value: the document wraps it in a list, which is cut off again.
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        // For true the wrapped text is [true], six characters, and the middle four are kept.
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

ScriptedReply ScriptedReply::text(int status, const QByteArray& body,
                                  const QByteArray& contentType) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers.emplaceBack("Content-Type", contentType);
    reply.body = body;
    return reply;
}

QList<QByteArray> RecordedRequest::headerValues(const QByteArray& name) const {
    QList<QByteArray> values;
    for (const auto& [headerName, value] : headers) {
        // readFrom() stores the names in lower case, so lowering the argument is enough to ignore
        // case.
        if (headerName == name.toLower()) {
            values.append(value);
        }
    }
    return values;
}

QJsonValue RecordedRequest::jsonBody() const {
    // Undefined marks a missing or malformed body, which keeps it apart from a body that is the
    // JSON value null.
    if (body.isEmpty()) {
        return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]");
    return document.array().isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                      : document.array().first();
}

ScriptedHttpServer::ScriptedHttpServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    if (!server_.listen(QHostAddress::LocalHost, 0)) {
        qFatal("scripted server cannot listen: %s", qPrintable(server_.errorString()));
    }
}

QUrl ScriptedHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void ScriptedHttpServer::enqueue(ScriptedReply reply) {
    replies_.enqueue(std::move(reply));
}

// Replies already taken from the queue are held by their timers and still go out after this.
void ScriptedHttpServer::reset() {
    replies_.clear();
    requests_.clear();
}

void ScriptedHttpServer::accept() {
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(&server_);
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            // The buffers are keyed by the socket's address, which a later socket may get again;
            // it must not start with old bytes.
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedHttpServer::readFrom(QTcpSocket* socket) {
    // A request can arrive in several parts. The buffer keeps them all, and parsing starts over
    // from its beginning until headers and body are complete.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    // "/a?b=1" splits into the path /a and the query b=1. Percent escapes are kept as sent.
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
    if (question >= 0) {
        request.query = QString::fromUtf8(target.mid(question + 1));
    }
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines.at(index).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.emplaceBack(line.left(colon).trimmed().toLower(),
                                        line.mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.header("content-length").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headers ending at 120 and a body of 10, 134 bytes
    // are needed.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
    // Recorded before a reply is chosen, so requests that get a 404 or silence are listed too.
    requests_.append(request);

    const ScriptedReply reply =
        replies_.isEmpty() ? ScriptedReply::text(404, "no scripted reply") : replies_.dequeue();
    if (reply.silent) {
        return;
    }
    // The socket is the timer's context, so nothing fires once it is deleted. The reply is
    // captured by copy because the local one ends here.
    QTimer::singleShot(reply.delay, socket, [this, socket, reply] { answer(socket, reply); });
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const ScriptedReply& reply) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        // A scripted Content-Length wins over the computed one, so a test can announce a length
        // that differs from the body.
        bool announced = false;
        for (const auto& header : reply.headers) {
            announced =
                announced || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        if (!announced) {
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        }
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    sendPiece(socket, reply, 0);
}

void ScriptedHttpServer::sendPiece(QTcpSocket* socket, const ScriptedReply& reply, int index) {
    const int pieces = std::max(1, reply.pieces);
    // Rounded up so that the pieces cover the whole body: 10 bytes in 4 pieces go out as 3, 3, 3
    // and 1. With 5 bytes the size is 2 and the fourth piece is empty.
    const qsizetype pieceSize = (reply.body.size() + pieces - 1) / pieces;
    // With a single piece the first is also the last, so a reply that hangs or is cut off then
    // sends its headers alone.
    const bool last = index + 1 >= pieces;
    // A reply that does not complete never sends its last piece.
    if (!last || reply.ending == ScriptedReply::Ending::complete) {
        const QByteArray piece = reply.body.mid(index * pieceSize, pieceSize);
        if (!piece.isEmpty()) {
            socket->write(reply.chunked ? chunk(piece) : piece);
        }
    }
    if (last) {
        finish(socket, reply);
        return;
    }
    QTimer::singleShot(reply.pieceGap, socket,
                       [this, socket, reply, index] { sendPiece(socket, reply, index + 1); });
}

void ScriptedHttpServer::finish(QTcpSocket* socket, const ScriptedReply& reply) {
    switch (reply.ending) {
        case ScriptedReply::Ending::complete:
            if (reply.chunked) {
                socket->write("0\r\n\r\n");
            }
            // Closes only after the pending bytes are written, unlike abort().
            socket->disconnectFromHost();
            break;
        case ScriptedReply::Ending::hang:
            break;
        case ScriptedReply::Ending::cutOff:
            // abort() discards whatever is still buffered, so the part meant to arrive is pushed
            // out first.
            socket->flush();
            socket->abort();
            break;
    }
}
