/*
 * Checks a network reply as its headers and data arrive, and aborts it once past the limit.
 */
#include "core/reply_size_limit.h"

#include <QNetworkReply>
#include <algorithm>

ReplySizeLimit::ReplySizeLimit(QNetworkReply* reply, qint64 maxBytes) : maxBytes_(maxBytes) {
    const auto check = [this, reply] {
        if (exceeded_) {
            return;
        }
        bool announced = false;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        const qint64 held = std::max(reply->bytesAvailable(), qint64(0));
        if ((announced && length > maxBytes_) || held > maxBytes_) {
            // Set before abort(), which emits finished() synchronously, so handlers running inside
            // it already see exceeded() as true.
            exceeded_ = true;
            reply->abort();
        }
    };
    // With receiver_ as context, destroying this object also drops the connections whose lambda
    // captures it.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiver_, check);
    QObject::connect(reply, &QNetworkReply::readyRead, &receiver_, check);
}

QString ReplySizeLimit::describe(qint64 bytes) {
    constexpr qint64 mebibyte = 1024 * 1024;
    // Only whole multiples are shortened: 8388608 gives "8 MiB", 1572864 gives "1572864 bytes".
    if (bytes >= mebibyte && bytes % mebibyte == 0) {
        return QStringLiteral("%1 MiB").arg(bytes / mebibyte);
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}
