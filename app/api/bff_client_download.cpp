// The update download of BffClient: the one request whose body goes to a file.

#include <qcoro/qcoronetworkreply.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <stdexcept>

#include "api/bff_client.h"
#include "api/bff_http_error.h"
#include "api/connect_watchdog.h"
#include "api/download_total.h"
#include "api/network_log.h"
#include "api/reply_helpers.h"
#include "core/bounded_reply_body.h"

namespace {

[[noreturn]] void failToWrite(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("could not write the download to %1: %2").arg(path, reason).toStdString());
}

bool isSuccessStatus(const QVariant& status) {
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

}  // namespace

QCoro::Task<> BffClient::downloadAppUpdate(QString address, QString targetFile,
                                           DownloadProgress onProgress,
                                           std::optional<qint64> expectedBytes) {
    const QUrl url = baseUrl_.resolved(QUrl(address));
    if (!QDir().mkpath(QFileInfo(targetFile).absolutePath())) {
        failToWrite(targetFile, QStringLiteral("its folder cannot be created"));
    }
    QFile file(targetFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failToWrite(targetFile, file.errorString());
    }
    // From here on every failure must leave no partial file behind.
    const auto discardFile = [&file] {
        file.close();
        file.remove();
    };

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        network_.get(networkRequest(url, {}, options_.downloadReceiveTimeout)));
    const ConnectWatchdog watchdog(reply.get(), options_.connectTimeout);

    // The file may not grow past the announced size, or past the ceiling when none is.
    const qint64 maxBytes = expectedBytes.value_or(options_.maxUnannouncedDownloadBytes);
    QString sizeError;
    const auto checkAnnouncedLength = [&] {
        // A compressed length says nothing of the file's; its end is counted instead.
        const qint64 length = expectedDownloadTotal(reply->rawHeader("Content-Length"),
                                                    reply->rawHeader("Content-Encoding"));
        if (length < 0 || !sizeError.isEmpty() ||
            !isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
            return;
        }
        if (expectedBytes ? length != *expectedBytes : length > maxBytes) {
            sizeError = expectedBytes ? QStringLiteral(
                                            "the server sends %1 bytes, the update "
                                            "announced %2")
                                            .arg(length)
                                            .arg(*expectedBytes)
                                      : QStringLiteral("the server sends %1 bytes, more than %2")
                                            .arg(length)
                                            .arg(BoundedReplyBody::describe(maxBytes));
            abortLater(reply.get());
        }
    };

    qint64 received = 0;
    QString writeError;
    // Only the body of a successful reply goes to the file; an error body stays in the
    // reply for the error.
    const auto drain = [&] {
        // An aborted reply (time-out, write error) is closed and has nothing more to give.
        if (!writeError.isEmpty() || !sizeError.isEmpty() || !reply->isOpen() ||
            !isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) {
            return;
        }
        if (received + chunk.size() > maxBytes) {
            sizeError = QStringLiteral("the download is longer than %1")
                            .arg(expectedBytes
                                     ? QStringLiteral("the announced %1 bytes").arg(*expectedBytes)
                                     : BoundedReplyBody::describe(maxBytes));
            abortLater(reply.get());
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            abortLater(reply.get());
            return;
        }
        received += chunk.size();
        if (onProgress) {
            onProgress(received, expectedDownloadTotal(reply->rawHeader("Content-Length"),
                                                       reply->rawHeader("Content-Encoding")));
        }
    };
    {
        // The receiver ends with this block, and with it the connection to the lambda that
        // refers to this frame.
        QObject receiver;
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &receiver,
                         checkAnnouncedLength);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &receiver, drain);
        co_await reply.get();
    }
    drain();

    if (expectedBytes && sizeError.isEmpty() && writeError.isEmpty() &&
        reply->error() == QNetworkReply::NoError && received != *expectedBytes) {
        sizeError = QStringLiteral("the download has %1 bytes, the update announced %2")
                        .arg(received)
                        .arg(*expectedBytes);
    }
    if (!sizeError.isEmpty()) {
        // Told before any digest is taken: a file of the wrong size is not the update.
        discardFile();
        logRequestFailure(*reply, sizeError);
        throw BffHttpError(sizeError);
    }
    if (!writeError.isEmpty()) {
        discardFile();
        failToWrite(targetFile, writeError);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error())) {
        discardFile();
        throw transportFailure(*reply, watchdog.fired(), options_.downloadReceiveTimeout);
    }
    if (!isSuccessStatus(status)) {
        discardFile();
        throw BffHttpError(status.toInt(), BffResponse::decodeBody(
                                               reply->readAll(), reply->rawHeader("Content-Type")));
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        discardFile();
        failToWrite(targetFile, reason);
    }
    file.close();
}
