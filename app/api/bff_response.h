#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

// A reply of the backend that arrived, whatever its status.
struct BffResponse {
    int statusCode = 0;
    // The decoded body: JSON when the reply is JSON, else the text as a string; null when
    // the body is empty.
    QJsonValue body;
    // The body exactly as it arrived, for replies that are passed on unparsed.
    QByteArray rawBody;

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    // Throws BffHttpError with the status and body unless the status is a success.
    void requireSuccess() const;
    // The body of a successful reply as an object; throws BffHttpError for a failing
    // status and MalformedReplyException for a body that is no object.
    QJsonObject successObject() const;

    // Decodes a reply body. `contentType` decides: a JSON type, or none at all, is parsed
    // as JSON (any JSON value, not only objects); anything else stays text.
    static QJsonValue decodeBody(const QByteArray& body, const QByteArray& contentType);
};
