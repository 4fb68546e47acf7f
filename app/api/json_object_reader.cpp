/*
 * Turns the keys of one decoded JSON object into typed values, or throws MalformedReplyException
 * with the dotted path of the offending key. The require methods look the key up, test its type
 * and report a mismatch through fail. The optional and nullable ones first ask isAbsentOrNull and
 * then apply the same checks, so a default never hides a value of the wrong type. The integer
 * readers share integerOf and differ in the range they accept. No call changes the object or the
 * path, so keys may be read in any order.
 */
#include "api/json_object_reader.h"

#include <cmath>
#include <limits>

#include "api/bff_exceptions.h"

JsonObjectReader::JsonObjectReader(QJsonObject object, QString path)
    : object_(std::move(object)), path_(std::move(path)) {}

JsonObjectReader JsonObjectReader::of(const QJsonValue& value, const QString& path) {
    if (!value.isObject()) {
        throw MalformedReplyException(QStringLiteral("\"%1\" is not an object").arg(path));
    }
    return JsonObjectReader(value.toObject(), path);
}

// With the path "servers[2]" and the key "id" this gives "servers[2].id"; the top-level object has
// an empty path and gives the bare key, without a leading dot.
QString JsonObjectReader::pathOf(const QString& key) const {
    return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
}

bool JsonObjectReader::isAbsentOrNull(const QString& key) const {
    const QJsonValue value = object_.value(key);
    // A missing key comes back as undefined, which isNull() does not cover, so both are tested.
    return value.isUndefined() || value.isNull();
}

// Looks the key up again to choose the wording, so an explicit null is also reported as missing.
// It never returns, which is why callers may use their value right after the check.
void JsonObjectReader::fail(const QString& key, const char* expected) const {
    const QString problem =
        isAbsentOrNull(key)
            ? QStringLiteral("\"%1\" is missing").arg(pathOf(key))
            : QStringLiteral("\"%1\" is not %2").arg(pathOf(key), QString::fromLatin1(expected));
    throw MalformedReplyException(problem);
}

std::optional<qint64> JsonObjectReader::integerOf(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // Qt keeps integers of the reply exact; a number with a fraction is no integer.
    const double number = value.toDouble();
    // 2.5 fails the first test, while 3.0 passes as 3. The bound of 9.0e18 lies below the qint64
    // maximum of about 9.22e18, so the cast below cannot overflow.
    if (std::trunc(number) != number || std::abs(number) > 9.0e18) {
        return std::nullopt;
    }
    // Reads the stored integer rather than the double, which is exact only up to 2^53:
    // 9007199254740993 would come out of it as 9007199254740992. The cast value is just the
    // fallback.
    return value.toInteger(static_cast<qint64>(number));
}

qint64 JsonObjectReader::integerIn(const QString& key, qint64 minimum, qint64 maximum) const {
    const std::optional<qint64> number = integerOf(object_.value(key));
    // The empty result has to be tested first, because the comparisons dereference it. Both bounds
    // are themselves accepted.
    if (!number || *number < minimum || *number > maximum) {
        fail(key, "an integer");
    }
    return *number;
}

QString JsonObjectReader::requireText(const QString& key) const {
    const QJsonValue value = object_.value(key);
    if (!value.isString()) {
        fail(key, "a text");
    }
    return value.toString();
}

int JsonObjectReader::requireInt(const QString& key) const {
    // The bounds make the narrowing lossless: 3000000000 exceeds the int maximum of 2147483647 and
    // throws in integerIn instead of wrapping.
    return static_cast<int>(
        integerIn(key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 JsonObjectReader::requireSize(const QString& key) const {
    const std::optional<qint64> number = integerOf(object_.value(key));
    if (!number || *number < 0) {
        fail(key, "a count of bytes");
    }
    return *number;
}

QJsonObject JsonObjectReader::requireObject(const QString& key) const {
    const QJsonValue value = object_.value(key);
    if (!value.isObject()) {
        fail(key, "an object");
    }
    return value.toObject();
}

QJsonArray JsonObjectReader::requireArray(const QString& key) const {
    const QJsonValue value = object_.value(key);
    if (!value.isArray()) {
        fail(key, "a list");
    }
    return value.toArray();
}

QDateTime JsonObjectReader::requireTime(const QString& key) const {
    // A value that is no text already throws in requireText; the check below handles text that
    // does not parse.
    const std::optional<QDateTime> time = parseTime(requireText(key));
    if (!time) {
        fail(key, "an ISO 8601 time");
    }
    return *time;
}

QString JsonObjectReader::optionalText(const QString& key, const QString& fallback) const {
    // An empty text counts as present and is returned as it is; the fallback replaces only an
    // absent or null key.
    return nullableText(key).value_or(fallback);
}

std::optional<QString> JsonObjectReader::nullableText(const QString& key) const {
    if (isAbsentOrNull(key)) {
        return std::nullopt;
    }
    return requireText(key);
}

int JsonObjectReader::optionalInt(const QString& key, int fallback) const {
    if (isAbsentOrNull(key)) {
        return fallback;
    }
    return requireInt(key);
}

qint64 JsonObjectReader::optionalInt64(const QString& key, qint64 fallback) const {
    if (isAbsentOrNull(key)) {
        return fallback;
    }
    return integerIn(key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

bool JsonObjectReader::optionalBool(const QString& key, bool fallback) const {
    return nullableBool(key).value_or(fallback);
}

std::optional<bool> JsonObjectReader::nullableBool(const QString& key) const {
    if (isAbsentOrNull(key)) {
        return std::nullopt;
    }
    const QJsonValue value = object_.value(key);
    if (!value.isBool()) {
        fail(key, "a boolean");
    }
    return value.toBool();
}

QStringList JsonObjectReader::optionalTextList(const QString& key) const {
    QStringList texts;
    const QJsonArray items = optionalArray(key);
    // One wrong element rejects the whole list instead of being skipped. The exception is built
    // here because fail looks up a key and cannot name an index such as "protocols[1]".
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (!items.at(index).isString()) {
            throw MalformedReplyException(
                QStringLiteral("\"%1[%2]\" is not a text").arg(pathOf(key)).arg(index));
        }
        texts.append(items.at(index).toString());
    }
    return texts;
}

QJsonArray JsonObjectReader::optionalArray(const QString& key) const {
    if (isAbsentOrNull(key)) {
        return {};
    }
    return requireArray(key);
}

std::optional<QDateTime> JsonObjectReader::parseTime(const QString& text) {
    // Qt reads fractions of any length (to the millisecond), an offset or "Z", and takes a
    // time without either as local time.
    const QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // Brings every offset to one form: "2025-03-01T15:00:00+03:00" becomes 12:00 UTC.
    return time.toUTC();
}
