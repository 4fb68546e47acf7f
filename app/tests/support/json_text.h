#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Parses the JSON object text of a test row; a typo in the row fails loudly.
inline QJsonObject jsonObject(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qFatal("test row is not a JSON object: %s", text.constData());
    }
    return document.object();
}
