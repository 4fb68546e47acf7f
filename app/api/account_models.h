#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <optional>

// The account models of the backend API: the account status `Me` and the replies of the
// account, log-in and e-mail code requests. Each is read from JSON by `fromJson`, which
// throws MalformedReplyException when a required key is missing or of the wrong type.

namespace SubscriptionStatusType {
Q_NAMESPACE
enum class SubscriptionStatus { active, expired, disabled, none, unknown };
Q_ENUM_NS(SubscriptionStatus)
}  // namespace SubscriptionStatusType
using SubscriptionStatusType::SubscriptionStatus;

// "ACTIVE", "EXPIRED", "DISABLED", "NONE" exactly (case matters); anything else is unknown.
SubscriptionStatus subscriptionStatusFromText(const std::optional<QString>& text);

// The device slots of the account.
struct MeDevices {
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(int limit MEMBER limit)

public:
    int count = 0;
    int limit = 5;
    // Whether the device id sent with the request is registered; none when the backend
    // does not say.
    std::optional<bool> thisDeviceRegistered = {};

    static MeDevices fromJson(const QJsonObject& json, const QString& path);
    friend bool operator==(const MeDevices&, const MeDevices&) = default;
};

// The free plan: a data allowance per period.
struct MeFreePlan {
    Q_GADGET
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(QDateTime periodEnd MEMBER periodEnd)
    Q_PROPERTY(qint64 byteLimit MEMBER byteLimit)
    Q_PROPERTY(qint64 bytesUsed MEMBER bytesUsed)

public:
    bool active = false;
    // End of the current period; the epoch when the backend gives none or no valid time.
    QDateTime periodEnd = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    qint64 byteLimit = 0;
    qint64 bytesUsed = 0;

    // The period has ended, so the plan can be claimed again.
    bool renewable(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The allowance is used up while the period still runs.
    bool exhausted(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    static MeFreePlan fromJson(const QJsonObject& json, const QString& path);
    friend bool operator==(const MeFreePlan&, const MeFreePlan&) = default;
};

// The account status, reply of GET /api/me and part of several other replies.
struct Me {
    Q_GADGET
    Q_PROPERTY(SubscriptionStatus status MEMBER status)
    Q_PROPERTY(bool hasExpireAt READ hasExpireAt)
    // An invalid time when there is none.
    Q_PROPERTY(QDateTime expireAt READ expireAtOrInvalid)
    Q_PROPERTY(bool hasRecoveryEmail MEMBER hasRecoveryEmail)
    Q_PROPERTY(bool hasDevices READ hasDevices)
    Q_PROPERTY(MeDevices devices READ devicesOrDefault)
    Q_PROPERTY(bool hasFreePlan READ hasFreePlan)
    Q_PROPERTY(MeFreePlan freePlan READ freePlanOrDefault)
    Q_PROPERTY(bool entitled READ entitled)

public:
    SubscriptionStatus status = SubscriptionStatus::unknown;
    // End of the paid subscription.
    std::optional<QDateTime> expireAt = {};
    bool hasRecoveryEmail = false;
    std::optional<MeDevices> devices = {};
    std::optional<MeFreePlan> freePlan = {};

    // Whether the account may connect: a paid subscription or an active free plan.
    bool entitled() const;

    bool hasExpireAt() const { return expireAt.has_value(); }
    QDateTime expireAtOrInvalid() const { return expireAt.value_or(QDateTime()); }
    bool hasDevices() const { return devices.has_value(); }
    MeDevices devicesOrDefault() const { return devices.value_or(MeDevices{}); }
    bool hasFreePlan() const { return freePlan.has_value(); }
    MeFreePlan freePlanOrDefault() const { return freePlan.value_or(MeFreePlan{}); }

    static Me fromJson(const QJsonObject& json, const QString& path = QStringLiteral("me"));
    friend bool operator==(const Me&, const Me&) = default;
};

struct AccountCreated {
    Q_GADGET
    Q_PROPERTY(QString accountNumber MEMBER accountNumber)
    Q_PROPERTY(Me me MEMBER me)

public:
    QString accountNumber = {};
    Me me = {};
    friend bool operator==(const AccountCreated&, const AccountCreated&) = default;
};

// Reply of the two requests that mail a code.
struct OtpStart {
    Q_GADGET
    Q_PROPERTY(QString requestId MEMBER requestId)
    Q_PROPERTY(int resendAfterSec MEMBER resendAfterSec)

public:
    QString requestId = {};
    int resendAfterSec = 60;

    static OtpStart fromJson(const QJsonObject& json, const QString& path = {});
    friend bool operator==(const OtpStart&, const OtpStart&) = default;
};
