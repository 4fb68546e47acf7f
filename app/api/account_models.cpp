/*
 * Turns JSON objects of the backend's replies into plain value models and answers a few questions
 * about them. Each reader starts from a default-built model and overwrites only what the JSON
 * supplies, so the member initialisers double as the fallbacks. The account status is the root: it
 * reads its own keys, then hands nested objects to the device and free-plan readers together with
 * an extended path for error messages. The entitlement and period checks use only the values
 * already read, with the current time passed in.
 */
#include "api/account_models.h"

#include "api/json_object_reader.h"

SubscriptionStatus subscriptionStatusFromText(const std::optional<QString>& text) {
    if (!text) {
        return SubscriptionStatus::unknown;
    }
    if (*text == QLatin1String("ACTIVE")) {
        return SubscriptionStatus::active;
    }
    if (*text == QLatin1String("EXPIRED")) {
        return SubscriptionStatus::expired;
    }
    if (*text == QLatin1String("DISABLED")) {
        return SubscriptionStatus::disabled;
    }
    if (*text == QLatin1String("NONE")) {
        return SubscriptionStatus::none;
    }
    // A status text added by the backend later ends up here, so it reads as unknown and does not
    // fail the whole reply.
    return SubscriptionStatus::unknown;
}

MeDevices MeDevices::fromJson(const QJsonObject& json, const QString& path) {
    const JsonObjectReader reader(json, path);
    MeDevices devices;
    devices.count = reader.optionalInt(QStringLiteral("count"), devices.count);
    devices.limit = reader.optionalInt(QStringLiteral("limit"), devices.limit);
    devices.thisDeviceRegistered = reader.nullableBool(QStringLiteral("thisDeviceRegistered"));
    return devices;
}

// The comparison is strict: at the exact instant of periodEnd the period still runs. The epoch
// default makes a plan without a valid end time renewable at any present-day time.
bool MeFreePlan::renewable(const QDateTime& now) const {
    return now > periodEnd;
}

// Derived from the flag and the time alone; bytesUsed and byteLimit are not compared. For an
// inactive plan ending at 12:00, this is true at 12:00 and false one millisecond later, when
// renewable() turns true.
bool MeFreePlan::exhausted(const QDateTime& now) const {
    return !active && !(now > periodEnd);
}

MeFreePlan MeFreePlan::fromJson(const QJsonObject& json, const QString& path) {
    const JsonObjectReader reader(json, path);
    MeFreePlan plan;
    plan.active = reader.optionalBool(QStringLiteral("active"), plan.active);
    // The period end is read leniently: anything but a valid time means "ended long ago".
    const QJsonValue periodEnd = json.value(QStringLiteral("periodEnd"));
    if (periodEnd.isString()) {
        plan.periodEnd = JsonObjectReader::parseTime(periodEnd.toString()).value_or(plan.periodEnd);
    }
    plan.byteLimit = reader.optionalInt64(QStringLiteral("byteLimit"), plan.byteLimit);
    plan.bytesUsed = reader.optionalInt64(QStringLiteral("bytesUsed"), plan.bytesUsed);
    return plan;
}

bool Me::entitled() const {
    // expireAt is not consulted: the backend's status decides, whatever the local clock says.
    return status == SubscriptionStatus::active || (freePlan && freePlan->active);
}

Me Me::fromJson(const QJsonObject& json, const QString& path) {
    const JsonObjectReader reader(json, path);
    Me me;
    me.status = subscriptionStatusFromText(reader.nullableText(QStringLiteral("status")));
    const QJsonValue expireAt = json.value(QStringLiteral("expireAt"));
    if (expireAt.isString()) {
        me.expireAt = JsonObjectReader::parseTime(expireAt.toString());
    }
    me.hasRecoveryEmail = reader.optionalBool(QStringLiteral("hasRecoveryEmail"), false);
    const QJsonValue devices = json.value(QStringLiteral("devices"));
    // Absent, null or any other non-object leaves the optional empty, so hasDevices() can tell
    // "not reported" from a reported count of 0.
    if (devices.isObject()) {
        me.devices =
            MeDevices::fromJson(devices.toObject(), reader.pathOf(QStringLiteral("devices")));
    }
    const QJsonValue freePlan = json.value(QStringLiteral("freePlan"));
    if (freePlan.isObject()) {
        me.freePlan =
            MeFreePlan::fromJson(freePlan.toObject(), reader.pathOf(QStringLiteral("freePlan")));
    }
    return me;
}

OtpStart OtpStart::fromJson(const QJsonObject& json, const QString& path) {
    const JsonObjectReader reader(json, path);
    OtpStart start;
    // The only key here without a fallback: the verification requests must send this id back
    // together with the code.
    start.requestId = reader.requireText(QStringLiteral("requestId"));
    start.resendAfterSec =
        reader.optionalInt(QStringLiteral("resendAfterSec"), start.resendAfterSec);
    return start;
}
