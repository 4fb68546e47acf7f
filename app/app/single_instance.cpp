/*
 * Finds out over a local socket whether another copy runs, and plays both ends of the exchange. A
 * starting copy asks first and listens only when nobody answers; once listening, serve() confirms
 * each later request and emits activationRequested(). The asking side blocks with time-outs, while
 * the serving side is driven by signals and needs the event loop.
 */
#include "app/single_instance.h"

#include <QLocalSocket>
#include <QtDebug>

namespace {

// One line each way: the later start asks, the running copy confirms once it has taken it.
constexpr char activateRequest[] = "activate\n";
constexpr char activateAnswer[] = "ok\n";

int millisecondsOf(std::chrono::milliseconds duration) {
    return int(duration.count());
}

}  // namespace

SingleInstance::SingleInstance(QString name, std::chrono::milliseconds answerTimeout,
                               QObject* parent)
    : QObject(parent), serverName_(std::move(name)), answerTimeout_(answerTimeout) {
    server_.setSocketOptions(accessForThisUser());
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

SingleInstance::~SingleInstance() = default;

// Each wait has its own time-out: at 3000 ms, a copy that connects but stays silent can cost 3 s
// each for connecting, writing and reading.
SingleInstance::Ask SingleInstance::askRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(millisecondsOf(answerTimeout_))) {
        return Ask::nobody;
    }
    if (!isThisUsersCopy(socket)) {
        // Someone else holds the name: tell them nothing and run on as if nobody were there.
        qWarning().noquote() << "zemora: the single-instance pipe is served by another user";
        return Ask::nobody;
    }
    // Done before the request is sent, since the running copy may raise its window as soon as it
    // reads it.
    allowRunningCopyToComeForward();
    socket.write(activateRequest);
    if (!socket.waitForBytesWritten(millisecondsOf(answerTimeout_))) {
        return Ask::unanswered;
    }
    // The answer may arrive in pieces, so reading goes on until a whole line is there.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(millisecondsOf(answerTimeout_))) {
            return Ask::unanswered;
        }
    }
    return socket.readLine() == activateAnswer ? Ask::answered : Ask::unanswered;
}

std::optional<SingleInstance::Start> SingleInstance::handOver() {
    switch (askRunningCopy()) {
        case Ask::answered:
            return Start::handedOver;
        case Ask::unanswered:
            return Start::unanswered;
        case Ask::nobody:
            break;
    }
    return std::nullopt;
}

SingleInstance::Start SingleInstance::start() {
    if (const auto handedOver = handOver()) {
        return *handedOver;
    }
    if (server_.listen(serverName_)) {
        return Start::first;
    }
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        // Either a copy started at the same moment and listens now, or a crashed one left its
        // socket file behind.
        if (const auto handedOver = handOver()) {
            return *handedOver;
        }
        // Only after the second ask found nobody: removing the socket file of a live copy would
        // leave it unreachable for later starts.
        QLocalServer::removeServer(serverName_);
        if (server_.listen(serverName_)) {
            return Start::first;
        }
    }
    qWarning().noquote() << "zemora: later starts will not find this one:" << server_.errorString();
    // Failing to listen does not stop the app; it runs as the first copy with listening() false.
    return Start::first;
}

void SingleInstance::serve() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A request longer than its line is not ours.
                if (socket->bytesAvailable() > qint64(sizeof(activateRequest))) {
                    // The array's size is 10, nine characters and the closing null, so 11 bytes
                    // without a line end are refused while up to 10 wait for more.
                    socket->abort();
                }
                return;
            }
            const QByteArray request = socket->readLine();
            if (request != activateRequest) {
                socket->abort();
                return;
            }
            socket->write(activateAnswer);
            // The answer is pushed out before activationRequested() is emitted, so a slow handler
            // does not make the later start time out.
            socket->flush();
            socket->disconnectFromServer();
            emit activationRequested();
        });
    }
}
