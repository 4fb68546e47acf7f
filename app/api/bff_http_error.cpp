/*
 * Builds the text form of a failed request once, at construction, so that what() can return a
 * stable pointer without allocating.
 */
#include "api/bff_http_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Long bodies (an HTML error page) would swamp the text that the screens show.
constexpr qsizetype maxBodyTextLength = 200;

// Null and undefined match no branch and give an empty text, which the constructor shows as the
// bare status, such as "BffHttpError(502)".
QString bodyText(const QJsonValue& body) {
    QString text;
    if (body.isObject()) {
        text = QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
    } else if (body.isArray()) {
        text = QString::fromUtf8(QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact));
    } else if (body.isString()) {
        text = body.toString().simplified();
    } else if (body.isDouble()) {
        text = QString::number(body.toDouble());
    } else if (body.isBool()) {
        text = body.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // A text of 500 characters is cut to 200 plus the ellipsis; body() still returns the whole
    // value.
    if (text.size() > maxBodyTextLength) {
        text = text.left(maxBodyTextLength) + QStringLiteral("…");
    }
    return text;
}

}  // namespace

BffHttpError::BffHttpError(int statusCode, QJsonValue body)
    : statusCode_(statusCode), body_(std::move(body)) {
    QString text = QStringLiteral("BffHttpError(%1)").arg(statusCode);
    // Reads body_, because the parameter has already been moved from.
    const QString shown = bodyText(*body_);
    if (!shown.isEmpty()) {
        text += QStringLiteral(": ") + shown;
    }
    text_ = text.toStdString();
}

BffHttpError::BffHttpError(QString reason)
    : text_((QStringLiteral("BffHttpError: ") + reason).toStdString()) {}
