#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "api/account_models.h"
#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "api/bff_response.h"
#include "api/service_models.h"
#include "api/tunnel_config.h"

class SecureStore;
class QNetworkReply;
class QNetworkRequest;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct BffClientOptions {
    // The request fails when the connection to the backend is not made within this time.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    // The request fails when the reply, or the next piece of a reply under way, does not
    // arrive within this time.
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(20)};
    // The same for the update download, whose pieces may come slowly.
    std::chrono::milliseconds downloadReceiveTimeout{std::chrono::seconds(120)};
    // Headers sent with every request. "Accept: application/json" is added unless an
    // "Accept" entry is given here.
    HttpHeaders defaultHeaders;
    // The longest reply body read into memory: every reply of the API is a small JSON
    // document, so a longer one (a broken proxy, a hostile server) fails as soon as its
    // announced length or its bytes pass this.
    qint64 maxReplyBytes = qint64(8) * 1024 * 1024;
    // The longest update download whose size the update does not announce.
    qint64 maxUnannouncedDownloadBytes = qint64(512) * 1024 * 1024;
    // Certificate authorities trusted besides the system's: none in the product (a test
    // build may be given one, see AppConfig). Certificates are checked in full either way.
    QList<QSslCertificate> extraTrustedCertificates;
};

// The app's only client of the backend API, and the keeper of this installation's identity:
// the session token, the account number and the device id, held in memory and in the
// secure store so that they survive restarts.
//
// Every operation is a coroutine on the event loop. Failures are exceptions: the typed
// ones of bff_exceptions.h where an operation maps a status, BffHttpError for every other
// failing status or missing reply, MalformedReplyException for a successful reply of the
// wrong shape.
class BffClient {
public:
    static inline const QString tokenKey = QStringLiteral("zemora_session");
    static inline const QString accountNumberKey = QStringLiteral("zemora_account_number");
    static inline const QString deviceIdKey = QStringLiteral("zemora_device_id");

    // `baseUrl` is the backend's origin; operations pass only paths beginning with "/api/".
    // Nothing is loaded here: loadToken() reads the stored identity.
    BffClient(SecureStore& store, QUrl baseUrl, BffClientOptions options = {});
    BffClient(const BffClient&) = delete;
    BffClient& operator=(const BffClient&) = delete;
    ~BffClient();

    const QUrl& baseUrl() const { return baseUrl_; }
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& accountNumber() const { return accountNumber_; }
    const std::optional<QString>& deviceId() const { return deviceId_; }

    // Identity (construction, newDeviceId, retryAfter and conflict aside, all asynchronous).

    // Reads token and account number from the store, then makes sure a device id exists.
    // A failure of the store throws SecureStorageUnavailableException with its error code.
    QCoro::Task<> loadToken();
    QCoro::Task<> clearToken();
    // Signs the identity out: token and account number go, the device id stays.
    QCoro::Task<> clearIdentity();
    // A new random version-4 UUID in lower-case canonical form, from a CSPRNG.
    static QString newDeviceId();
    // Seconds to wait from a 429 body: "retryAfterSec", else "resendAfterSec", else 60.
    static int retryAfter(const QJsonValue& body);
    // What a 409 of servers() and subscription() means, whatever its body says.
    static DeviceNotRegisteredException conflict(const QJsonValue& body);

    // Account and identity endpoints.

    QCoro::Task<AccountCreated> createAccount();
    QCoro::Task<Me> loginAccount(QString number);
    QCoro::Task<Me> me();
    QCoro::Task<> deleteAccount();
    QCoro::Task<OtpStart> linkEmailStart(QString email);
    QCoro::Task<> linkEmailVerify(QString code, QString requestId);
    QCoro::Task<> unlinkEmail();
    QCoro::Task<OtpStart> recoveryStart(QString email);
    // The number of the account that owns the e-mail; stores nothing.
    QCoro::Task<QString> recoveryVerify(QString code, QString requestId);

    // Service endpoints.

    QCoro::Task<QList<ServerInfo>> servers();
    // The tunnel configuration for `location` (a ServerInfo id, none for the automatic
    // choice), as the reply's exact bytes. A 429 is ThrottledException.
    QCoro::Task<TunnelConfig> subscription(bool adblock, std::optional<QString> location);
    // Registers this installation; does nothing when no device id could be had.
    QCoro::Task<> registerDevice();
    QCoro::Task<DevicesResponse> listDevices();
    // A device the backend no longer knows counts as removed.
    QCoro::Task<> revokeDevice(QString id);
    QCoro::Task<RedeemOutcome> redeem(QString code);
    QCoro::Task<FreePlanStart> startFreePlan();
    // None when no update is published.
    QCoro::Task<std::optional<AppUpdateInfo>> latestAppUpdate(
        QString platform = QStringLiteral("android"), std::optional<QString> abi = std::nullopt,
        std::optional<QString> arch = std::nullopt);

    // (bytes received so far, expected total or -1 when unknown)
    using DownloadProgress = std::function<void(qint64 received, qint64 total)>;
    // Streams `address` (a path resolved against the base address, or a full address) into
    // `targetFile`, creating its folders. On failure no partial file is left behind. With
    // `expectedBytes` (the update's announced size) a file of any other size fails, a
    // longer one as soon as it passes that size; without it the download may not pass
    // maxUnannouncedDownloadBytes. A redirect from HTTPS to plain HTTP is refused.
    QCoro::Task<> downloadAppUpdate(QString address, QString targetFile,
                                    DownloadProgress onProgress,
                                    std::optional<qint64> expectedBytes = std::nullopt);

private:
    struct Request {
        QByteArray method;
        QString path;
        QList<std::pair<QString, QString>> query;
        std::optional<QJsonObject> body;
        bool authed = false;
    };
    // Requests are built here, outside the coroutines: GCC 12 destroys the members of an
    // aggregate initialised inside a coroutine body twice.
    static Request makeRequest(QByteArray method, QString path, bool authed,
                               std::optional<QJsonObject> body = std::nullopt);

    // The two requests that mail a code: a 429 means the address must wait before the next.
    QCoro::Task<OtpStart> _otpStart(Request request);
    QCoro::Task<> _setToken(QString token);
    QCoro::Task<> _setAccountNumber(QString number);
    // The device id, read or made and stored on first use; none when the store fails.
    QCoro::Task<std::optional<QString>> _ensureDeviceId();
    // The headers of an authenticated request, built from the identity of this moment.
    HttpHeaders _authed() const;

    // Sends one request and answers its reply whatever the status; throws BffHttpError
    // only when no reply arrived.
    QCoro::Task<BffResponse> send(Request request);
    QNetworkRequest networkRequest(const QUrl& url, const HttpHeaders& extraHeaders,
                                   std::chrono::milliseconds receiveTimeout) const;
    QUrl urlFor(const QString& path, const QList<std::pair<QString, QString>>& query) const;
    // The failure of a reply that brought no HTTP status, logged.
    BffHttpError transportFailure(const QNetworkReply& reply, bool connectTimedOut,
                                  std::chrono::milliseconds receiveTimeout) const;
    // The failure of a reply cut off for its size, logged.
    BffHttpError oversizeFailure(const QNetworkReply& reply, qint64 maxBytes) const;

    SecureStore& store_;
    QUrl baseUrl_;
    BffClientOptions options_;
    QNetworkAccessManager network_;
    std::optional<QString> token_;
    std::optional<QString> accountNumber_;
    std::optional<QString> deviceId_;
};
