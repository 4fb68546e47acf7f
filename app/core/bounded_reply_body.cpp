/*
 * Collects a network reply's body under a byte limit. The announced length is checked when headers
 * arrive and the real count at each read; passing either limit sets one flag, which drops the data
 * and queues the abort. The reply is not owned and must still exist when the body is taken.
 */
#include "core/bounded_reply_body.h"

#include <QNetworkReply>
#include <utility>

void abortLater(QNetworkReply* reply) {
    // Dropped when the reply is gone first.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

BoundedReplyBody::BoundedReplyBody(QNetworkReply* reply, qint64 maxBytes)
    : reply_(reply), maxBytes_(maxBytes) {
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiver_, [this] {
        bool announced = false;
        const qint64 length =
            reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        // Without a Content-Length header `announced` stays false, and only the received bytes are
        // counted.
        if (!exceeded_ && announced && length > maxBytes_) {
            exceeded_ = true;
            abortLater(reply_);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &receiver_, [this] { takeIn(); });
}

void BoundedReplyBody::takeIn() {
    if (exceeded_ || !reply_->isOpen()) {
        return;
    }
    // Asks for one byte beyond the limit: with a limit of 10 and 4 held it reads up to 7, and an
    // eleventh byte proves the body too long.
    const QByteArray piece = reply_->read(maxBytes_ + 1 - body_.size());
    body_.append(piece);
    if (body_.size() > maxBytes_) {
        exceeded_ = true;
        body_.clear();
        abortLater(reply_);
    }
}

QByteArray BoundedReplyBody::take() {
    takeIn();
    return exceeded_ ? QByteArray() : std::exchange(body_, QByteArray());
}

QString BoundedReplyBody::describe(qint64 bytes) {
    constexpr qint64 mebibyte = 1024 * 1024;
    // 8388608 gives "8 MiB"; 1572864 is no whole number of mebibytes and stays "1572864 bytes".
    if (bytes >= mebibyte && bytes % mebibyte == 0) {
        return QStringLiteral("%1 MiB").arg(bytes / mebibyte);
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}
