#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Reads the keys of one JSON object of a backend reply under the app's reading rules: a
// required key must be present with its type; an optional key that is absent or null takes
// its default; a present value of the wrong type makes the reply malformed. Every
// violation throws MalformedReplyException naming the key's path in the reply.
class JsonObjectReader {
public:
    // `path` names the object in error texts ("me", "servers[2]").
    JsonObjectReader(QJsonObject object, QString path);
    // Throws when `value` is not an object.
    static JsonObjectReader of(const QJsonValue& value, const QString& path);

    const QJsonObject& object() const { return object_; }
    QString pathOf(const QString& key) const;
    bool isAbsentOrNull(const QString& key) const;

    QString requireText(const QString& key) const;
    int requireInt(const QString& key) const;
    QJsonObject requireObject(const QString& key) const;
    QJsonArray requireArray(const QString& key) const;
    // An ISO 8601 text that must parse.
    QDateTime requireTime(const QString& key) const;

    QString optionalText(const QString& key, const QString& fallback) const;
    std::optional<QString> nullableText(const QString& key) const;
    int optionalInt(const QString& key, int fallback) const;
    qint64 optionalInt64(const QString& key, qint64 fallback) const;
    // A count of bytes: an integer from 0 up.
    qint64 requireSize(const QString& key) const;
    bool optionalBool(const QString& key, bool fallback) const;
    std::optional<bool> nullableBool(const QString& key) const;
    QStringList optionalTextList(const QString& key) const;
    QJsonArray optionalArray(const QString& key) const;

    // A JSON number without a fraction, as an integer.
    static std::optional<qint64> integerOf(const QJsonValue& value);
    // An ISO 8601 date-time text ("2025-03-01T12:00:00Z", with or without fractional
    // seconds or an offset); none when it does not parse.
    static std::optional<QDateTime> parseTime(const QString& text);

private:
    [[noreturn]] void fail(const QString& key, const char* expected) const;
    qint64 integerIn(const QString& key, qint64 minimum, qint64 maximum) const;

    QJsonObject object_;
    QString path_;
};
