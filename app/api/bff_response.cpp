/*
 * Turns the bytes of a reply into a JSON value and guards the way to it: callers get an object
 * only after the status check has passed.
 */
#include "api/bff_response.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"

void BffResponse::requireSuccess() const {
    if (!isSuccess()) {
        throw BffHttpError(statusCode, body);
    }
}

QJsonObject BffResponse::successObject() const {
    // The status comes first, so an HTML error page with status 502 is reported as an HTTP
    // failure, not as a malformed reply.
    requireSuccess();
    if (!body.isObject()) {
        throw MalformedReplyException(QStringLiteral("the reply is not a JSON object"));
    }
    return body.toObject();
}

QJsonValue BffResponse::decodeBody(const QByteArray& body, const QByteArray& contentType) {
    if (body.trimmed().isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    // Parameters are cut off: "application/json; charset=utf-8" is compared as "application/json".
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    const bool json =
        mediaType.isEmpty() || mediaType == "application/json" || mediaType.endsWith("+json");
    if (json) {
        // QJsonDocument holds only objects and arrays; wrapping the body in a list also
        // reads a bare text, number or boolean.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
        // A body of 1,2 would parse as two list items, so the count must be one; otherwise the
        // body stays text.
        if (error.error == QJsonParseError::NoError && document.array().size() == 1) {
            return document.array().first();
        }
    }
    return QJsonValue(QString::fromUtf8(body));
}
