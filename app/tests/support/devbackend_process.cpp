#include "support/devbackend_process.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>

#include <csignal>
#endif

#include <qcoro/qcoronetworkreply.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QSslConfiguration>
#include <memory>
#include <stdexcept>

namespace {

// A coroutine awaiting a reply resumes from within the reply's own signal, where deleting it at
// once is not allowed; deletion is left to the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Wrapping the body in brackets lets a bare scalar parse as well as an object or array: 5 becomes
// [5], whose first element is 5. An empty body or invalid JSON gives a null value.
QJsonValue parse(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]");
    return document.array().isEmpty() ? QJsonValue() : document.array().first();
}

// Owns the reply, so it lives in the coroutine until the body has been read. The body is read
// before the error check so that the server's own explanation ends up in the exception.
QCoro::Task<QJsonValue> finish(std::unique_ptr<QNetworkReply, DeleteLater> reply) {
    co_await reply.get();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        throw std::runtime_error("devbackend test control failed: " +
                                 reply->errorString().toStdString() + " " + body.toStdString());
    }
    co_return parse(body);
}

}  // namespace

DevbackendProcess::DevbackendProcess(const QStringList& extraArguments,
                                     std::optional<DevbackendTls> tls) {
    const QString program =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZEMORA_DEVBACKEND"));
    if (program.isEmpty()) {
        startError_ = QStringLiteral("ZEMORA_DEVBACKEND is not set");
        return;
    }
    QStringList tlsArguments;
    if (tls) {
        // The authority is made afresh for every process: no key outlives the test.
        QProcess maker;
        maker.setProcessChannelMode(QProcess::MergedChannels);
        maker.start(program, {QStringLiteral("--make-test-authority"), authorityFolder_.path()});
        // A program that cannot start or overruns ten seconds fails the wait, one that refuses
        // gives a non-zero exit code. The merged channels put its error output into the message.
        if (!maker.waitForFinished(10000) || maker.exitCode() != 0) {
            startError_ = QStringLiteral("the devbackend made no test authority: %1")
                              .arg(QString::fromUtf8(maker.readAll()));
            return;
        }
        authorities_ =
            QSslCertificate::fromPath(authorityFolder_.filePath(QStringLiteral("ca.pem")),
                                      QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        if (authorities_.isEmpty()) {
            startError_ = QStringLiteral("the test authority cannot be read");
            return;
        }
        tlsArguments = {QStringLiteral("--tls-authority"), authorityFolder_.path(),
                        QStringLiteral("--tls-fault"), tls->fault};
    }
    // Only the error output is passed through to the test's own; standard output stays readable
    // here, since the port arrives on it.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes or is killed by its time-out never reaches the destructor; the
    // backend must not outlive it (it would hold the output pipe of the run open, too).
#ifdef Q_OS_LINUX
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Port 0 makes the system pick a free port, so backends running side by side do not collide;
    // the one chosen has to be read back.
    process_.start(program, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                        QStringLiteral("--print-port")} +
                                tlsArguments + extraArguments);
    // One deadline covers the whole wait. Output may arrive in fragments, so a chunk without a
    // line feed only starts another wait with the time that is left.
    const QDeadlineTimer deadline(10000);
    while (!process_.canReadLine() && !deadline.hasExpired()) {
        if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith("PORT=")) {
        startError_ = QStringLiteral("the devbackend did not report its port (%1, %2)")
                          .arg(QString::fromUtf8(line), process_.errorString());
        return;
    }
    const QString port = QString::fromLatin1(line.mid(5));
    const QString scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
    baseUrl_ = QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme, port));
    controlUrl_ = tls ? QUrl(QStringLiteral("https://localhost:%1").arg(port)) : baseUrl_;
}

QString DevbackendProcess::authorityFile() const {
    return authorities_.isEmpty() ? QString() : authorityFolder_.filePath(QStringLiteral("ca.pem"));
}

// A path such as "/test/tls" is resolved against the control address, keeping its scheme, host and
// port.
QNetworkRequest DevbackendProcess::controlRequest(const QString& pathAndQuery) const {
    QNetworkRequest request(controlUrl_.resolved(QUrl(pathAndQuery)));
    if (controlUrl_.scheme() == QLatin1String("https")) {
        // The test's own control channel to a server whose certificate may be spoiled on
        // purpose; the app's requests never go this way.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(ssl);
    }
    return request;
}

// The count comes from the server's own report; an absent entry converts to 0 instead of failing.
QCoro::Task<int> DevbackendProcess::handshakesByAddress() {
    const QJsonValue report = co_await get(QStringLiteral("/test/tls"));
    co_return report[QStringLiteral("handshakes")][QString()].toInt();
}

DevbackendProcess::~DevbackendProcess() {
    // A connection kept open for the next control request would hold one of the server's
    // workers, and its stop, until the server's keep-alive wait ran out.
    network_.clearConnectionCache();
    // The process is first asked to end and gets five seconds; after that it is killed. The second
    // wait lets it be gone before process_ is destroyed.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QCoro::Task<QJsonValue> DevbackendProcess::get(QString pathAndQuery) {
    const QNetworkRequest request = controlRequest(pathAndQuery);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_.get(request));
    const QJsonValue answer = co_await finish(std::move(reply));
    co_return answer;
}

// Pass an object or an array as the body: any other value, a number for example, turns into an
// empty object and is sent as {}.
QCoro::Task<QJsonValue> DevbackendProcess::post(QString path, QJsonValue body) {
    QNetworkRequest request = controlRequest(path);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload = body.isArray()
                                   ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_.post(request, payload));
    const QJsonValue answer = co_await finish(std::move(reply));
    co_return answer;
}

// Replaces any extra certificates already in the options rather than adding to them. The options
// are a copy, so the caller's own stay as they were.
BffClientOptions trustingOptions(const DevbackendProcess& backend, BffClientOptions options) {
    options.extraTrustedCertificates = backend.authorities();
    return options;
}
