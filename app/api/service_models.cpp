/*
 * Builds the service models from decoded replies and makes a flag out of a country code. Each
 * fromJson wraps its object in a JsonObjectReader, whose require and optional calls decide which
 * keys may be missing; a violation throws, so no half-filled model is returned. Lists are walked
 * by index to give each element a path such as "servers[2]", which then prefixes the keys named in
 * its errors.
 */
#include "api/service_models.h"

#include "api/bff_exceptions.h"
#include "api/json_object_reader.h"

namespace {

// Compares with A-Z directly because other capital letters, which a general upper-case test would
// accept, have no regional indicator. Lower-case "de" fails too.
bool isTwoCapitalLetters(const QString& text) {
    return text.size() == 2 && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z') &&
           text.at(1) >= QLatin1Char('A') && text.at(1) <= QLatin1Char('Z');
}

}  // namespace

QString ServerInfo::flagEmoji() const {
    if (!isTwoCapitalLetters(country)) {
        return QString::fromUcs4(U"\U0001F310", 1);
    }
    // Regional indicator symbols start at U+1F1E6 for "A".
    constexpr char32_t regionalIndicatorOffset = 0x1F1A5;
    // For "DE", 0x44 and 0x45 become U+1F1E9 and U+1F1EA, a pair that fonts with flags draw as
    // one.
    const char32_t flag[2] = {
        static_cast<char32_t>(country.at(0).unicode()) + regionalIndicatorOffset,
        static_cast<char32_t>(country.at(1).unicode()) + regionalIndicatorOffset,
    };
    // The length must be given, since the array has no terminating zero.
    return QString::fromUcs4(flag, 2);
}

ServerInfo ServerInfo::fromJson(const QJsonObject& json, const QString& path) {
    const JsonObjectReader reader(json, path);
    return ServerInfo{
        .id = reader.requireText(QStringLiteral("id")),
        .country = reader.optionalText(QStringLiteral("country"), {}),
        .city = reader.optionalText(QStringLiteral("city"), {}),
        .protocols = reader.optionalTextList(QStringLiteral("protocols")),
    };
}

QList<ServerInfo> ServerInfo::listFromJson(const QJsonObject& reply) {
    // The key is required: a reply without "servers" is malformed, while an empty list gives no
    // servers.
    const QJsonArray items = JsonObjectReader(reply, {}).requireArray(QStringLiteral("servers"));
    QList<ServerInfo> servers;
    servers.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QString path = QStringLiteral("servers[%1]").arg(index);
        // The check in of() is needed because toObject() on a non-object would give an empty
        // object, and the error would then blame a missing "id".
        servers.append(fromJson(JsonObjectReader::of(items.at(index), path).object(), path));
    }
    return servers;
}

DeviceInfo DeviceInfo::fromJson(const QJsonObject& json, const QString& path) {
    const JsonObjectReader reader(json, path);
    return DeviceInfo{
        .id = reader.requireText(QStringLiteral("id")),
        .name = reader.requireText(QStringLiteral("name")),
        .createdAt = reader.requireTime(QStringLiteral("createdAt")),
        .lastSeenAt = reader.requireTime(QStringLiteral("lastSeenAt")),
        .thisDevice = reader.optionalBool(QStringLiteral("thisDevice"), false),
    };
}

// Each call builds a new list of copies, so a later change to `devices` does not show in a list
// handed out before.
QVariantList DevicesResponse::deviceList() const {
    QVariantList list;
    list.reserve(devices.size());
    for (const DeviceInfo& device : devices) {
        list.append(QVariant::fromValue(device));
    }
    return list;
}

DevicesResponse DevicesResponse::fromJson(const QJsonObject& json) {
    const JsonObjectReader reader(json, {});
    DevicesResponse response;
    // Unlike "servers", this list may be absent or null, which counts as no devices.
    const QJsonArray devices = reader.optionalArray(QStringLiteral("devices"));
    for (qsizetype index = 0; index < devices.size(); ++index) {
        const QString path = QStringLiteral("devices[%1]").arg(index);
        response.devices.append(
            DeviceInfo::fromJson(JsonObjectReader::of(devices.at(index), path).object(), path));
    }
    // The fallback is the member's own initial value, 5, so the default is kept in one place.
    response.limit = reader.optionalInt(QStringLiteral("limit"), response.limit);
    return response;
}

FreePlanStart FreePlanStart::fromJson(const QJsonObject& json) {
    const JsonObjectReader reader(json, {});
    const QString text = reader.requireText(QStringLiteral("link"));
    // Strict mode refuses malformed text that the default tolerant mode would try to repair.
    const QUrl link(text, QUrl::StrictMode);
    if (!link.isValid() || link.isEmpty()) {
        throw MalformedReplyException(QStringLiteral("\"link\" is not an address"));
    }
    return FreePlanStart{.link = link};
}

AppUpdateInfo AppUpdateInfo::fromJson(const QJsonObject& json) {
    const JsonObjectReader reader(json, {});
    // The digest is lowered to keep the form its field promises, whatever case the reply uses.
    // "sizeBytes" is tested for presence first because requireSize throws on a missing key; a
    // present but negative size still throws and is not taken as unknown.
    return AppUpdateInfo{
        .version = reader.requireText(QStringLiteral("version")),
        .buildNumber = reader.requireInt(QStringLiteral("buildNumber")),
        .apkPath = reader.requireText(QStringLiteral("apkPath")),
        .zsyncPath = reader.nullableText(QStringLiteral("zsyncPath")),
        .sha256 = reader.requireText(QStringLiteral("sha256")).toLower(),
        .minSupportedBuild = reader.optionalInt(QStringLiteral("minSupportedBuild"), 1),
        .sizeBytes = reader.isAbsentOrNull(QStringLiteral("sizeBytes"))
                         ? std::nullopt
                         : std::optional<qint64>(reader.requireSize(QStringLiteral("sizeBytes"))),
    };
}

RedeemOutcome RedeemOutcome::fromJson(const QJsonObject& json) {
    const JsonObjectReader reader(json, {});
    // A missing or null "me" is refused here, before Me::fromJson could be given an empty object.
    return RedeemOutcome{
        .months = reader.requireInt(QStringLiteral("months")),
        .me = Me::fromJson(reader.requireObject(QStringLiteral("me"))),
    };
}
