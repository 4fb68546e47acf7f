#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <optional>

#include "api/account_models.h"

// The models of the service endpoints: server locations, devices, the free plan link, app
// updates and the outcome of a prepaid code. `fromJson` throws MalformedReplyException
// when a required key is missing or of the wrong type.

// One server location.
struct ServerInfo {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString country MEMBER country)
    Q_PROPERTY(QString city MEMBER city)
    Q_PROPERTY(QStringList protocols MEMBER protocols)
    Q_PROPERTY(QString flagEmoji READ flagEmoji)

public:
    QString id = {};
    QString country = {};
    QString city = {};
    QStringList protocols = {};

    // The country's flag as two regional-indicator characters when `country` is exactly
    // two capital letters A-Z, else the globe U+1F310.
    QString flagEmoji() const;

    static ServerInfo fromJson(const QJsonObject& json, const QString& path);
    // The servers of a reply of GET /api/servers, in reply order.
    static QList<ServerInfo> listFromJson(const QJsonObject& reply);
    friend bool operator==(const ServerInfo&, const ServerInfo&) = default;
};

// One registered device of the account.
struct DeviceInfo {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QDateTime lastSeenAt MEMBER lastSeenAt)
    Q_PROPERTY(bool thisDevice MEMBER thisDevice)

public:
    QString id = {};
    QString name = {};
    QDateTime createdAt = {};
    QDateTime lastSeenAt = {};
    bool thisDevice = false;

    static DeviceInfo fromJson(const QJsonObject& json, const QString& path);
    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

struct DevicesResponse {
    Q_GADGET
    // The devices as a list QML reads, each a DeviceInfo.
    Q_PROPERTY(QVariantList devices READ deviceList)
    Q_PROPERTY(int limit MEMBER limit)

public:
    QList<DeviceInfo> devices = {};
    int limit = 5;

    QVariantList deviceList() const;

    static DevicesResponse fromJson(const QJsonObject& json);
    friend bool operator==(const DevicesResponse&, const DevicesResponse&) = default;
};

// Where the user claims the free plan (a bot link the app opens).
struct FreePlanStart {
    Q_GADGET
    Q_PROPERTY(QUrl link MEMBER link)

public:
    QUrl link = {};

    static FreePlanStart fromJson(const QJsonObject& json);
    friend bool operator==(const FreePlanStart&, const FreePlanStart&) = default;
};

// The latest published build of the app.
struct AppUpdateInfo {
    QString version = {};
    int buildNumber = 0;
    // Path (or full address) of the installer file.
    QString apkPath = {};
    std::optional<QString> zsyncPath = {};
    // Hexadecimal SHA-256 digest of the installer, lower case.
    QString sha256 = {};
    // Builds below it must update.
    int minSupportedBuild = 1;
    // Size of the installer in bytes, when the backend says: the download must have exactly
    // this many bytes before its digest is worth taking.
    std::optional<qint64> sizeBytes = {};

    static AppUpdateInfo fromJson(const QJsonObject& json);
    friend bool operator==(const AppUpdateInfo&, const AppUpdateInfo&) = default;
};

struct RedeemOutcome {
    Q_GADGET
    Q_PROPERTY(int months MEMBER months)
    Q_PROPERTY(Me me MEMBER me)

public:
    int months = 0;
    Me me = {};

    static RedeemOutcome fromJson(const QJsonObject& json);
    friend bool operator==(const RedeemOutcome&, const RedeemOutcome&) = default;
};
