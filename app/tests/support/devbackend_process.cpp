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
#include <memory>
#include <stdexcept>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QJsonValue parse(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]");
    return document.array().isEmpty() ? QJsonValue() : document.array().first();
}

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

DevbackendProcess::DevbackendProcess(const QStringList& extraArguments) {
    const QString program =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZEMORA_DEVBACKEND"));
    if (program.isEmpty()) {
        startError_ = QStringLiteral("ZEMORA_DEVBACKEND is not set");
        return;
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes or is killed by its time-out never reaches the destructor; the
    // backend must not outlive it (it would hold the output pipe of the run open, too).
#ifdef Q_OS_LINUX
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    process_.start(program, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                        QStringLiteral("--print-port")} +
                                extraArguments);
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
    baseUrl_ = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(line.mid(5))));
}

DevbackendProcess::~DevbackendProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QCoro::Task<QJsonValue> DevbackendProcess::get(QString pathAndQuery) {
    const QNetworkRequest request(baseUrl_.resolved(QUrl(pathAndQuery)));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_.get(request));
    const QJsonValue answer = co_await finish(std::move(reply));
    co_return answer;
}

QCoro::Task<QJsonValue> DevbackendProcess::post(QString path, QJsonValue body) {
    QNetworkRequest request(baseUrl_.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload = body.isArray()
                                   ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_.post(request, payload));
    const QJsonValue answer = co_await finish(std::move(reply));
    co_return answer;
}
