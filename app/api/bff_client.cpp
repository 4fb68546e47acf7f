#include "api/bff_client.h"

#include <qcoro/qcoronetworkreply.h>

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "api/bff_http_error.h"
#include "api/connect_watchdog.h"
#include "api/json_object_reader.h"
#include "api/network_log.h"
#include "api/reply_helpers.h"
#include "core/bounded_reply_body.h"
#include "core/extra_trust.h"
#include "core/secure_store.h"
#include "core/secure_store_error.h"

namespace {

// HTTP header names ignore case, so a caller's "accept" must count as "Accept" here.
bool hasHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Whole seconds are shown as seconds and the rest stays exact: 10000 ms gives "10 s", 1500 ms
// gives "1500 ms".
QString durationText(std::chrono::milliseconds duration) {
    if (duration.count() % 1000 == 0) {
        return QStringLiteral("%1 s").arg(duration.count() / 1000);
    }
    return QStringLiteral("%1 ms").arg(duration.count());
}

}  // namespace

BffClient::BffClient(SecureStore& store, QUrl baseUrl, BffClientOptions options)
    : store_(store), baseUrl_(std::move(baseUrl)), options_(std::move(options)) {
    if (!hasHeader(options_.defaultHeaders, "Accept")) {
        options_.defaultHeaders.emplaceBack("Accept", "application/json");
    }
}

BffClient::~BffClient() = default;

// Identity

QCoro::Task<> BffClient::loadToken() {
    try {
        token_ = co_await store_.read(tokenKey);
    } catch (const SecureStoreError& error) {
        throw SecureStorageUnavailableException(error.code());
    }
    std::optional<QString> number;
    try {
        number = co_await store_.read(accountNumberKey);
    } catch (const SecureStoreError& error) {
        throw SecureStorageUnavailableException(error.code());
    }
    accountNumber_ = number;
    // Unlike the two reads above, trouble with the device id does not throw; loading succeeds
    // without it.
    co_await _ensureDeviceId();
}

QCoro::Task<> BffClient::_setToken(QString token) {
    // Memory comes before the store, so requests built while the write is still pending, or after
    // it failed, already use the new token.
    token_ = token;
    co_await store_.write(tokenKey, token);
}

QCoro::Task<> BffClient::_setAccountNumber(QString number) {
    accountNumber_ = number;
    co_await store_.write(accountNumberKey, number);
}

QCoro::Task<> BffClient::clearToken() {
    // Dropped from memory first: from here on _authed() sends no Authorization header, even if
    // removing the stored copy fails.
    token_.reset();
    co_await store_.remove(tokenKey);
}

QCoro::Task<> BffClient::clearIdentity() {
    co_await clearToken();
    accountNumber_.reset();
    co_await store_.remove(accountNumberKey);
}

QCoro::Task<std::optional<QString>> BffClient::_ensureDeviceId() {
    // Copies: QCoro 0.8 moves from a non-const lvalue given to co_return, which would
    // empty the member.
    if (deviceId_) {
        co_return std::optional<QString>(deviceId_);
    }
    // A store that cannot give or keep the id only costs the X-Device-Id header; the next
    // call tries again.
    try {
        deviceId_ = co_await store_.read(deviceIdKey);
        if (deviceId_) {
            co_return std::optional<QString>(deviceId_);
        }
        const QString made = newDeviceId();
        co_await store_.write(deviceIdKey, made);
        // Set only after the write has succeeded, so an id that goes out in a header is one the
        // store has accepted. A failed write leaves the member empty and the made id is thrown
        // away.
        deviceId_ = made;
        co_return std::optional<QString>(made);
    } catch (...) {
        deviceId_.reset();
    }
    co_return std::nullopt;
}

QString BffClient::newDeviceId() {
    std::array<quint32, 4> words{};
    // The generator fills 32-bit words, so the 128 bits are drawn as four of them and then copied
    // into bytes, where the fixed bits can be set.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<uchar, 16> bytes{};
    static_assert(sizeof(words) == sizeof(bytes));
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // Version 4 and the RFC 4122 variant.
    bytes[6] = static_cast<uchar>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and forces the top two to binary 10: 0xFF becomes 0xBF and 0x05
    // becomes 0x85. The fourth group therefore starts with 8, 9, a or b. With the four version
    // bits also fixed, 122 random bits remain.
    bytes[8] = static_cast<uchar>((bytes[8] & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toHex());
    // The 32 hex digits are cut at 8, 12, 16 and 20, which gives groups of 8-4-4-4-12 and 36
    // characters with the hyphens.
    return QStringList{hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4),
                       hex.mid(20, 12)}
        .join(QLatin1Char('-'));
}

HttpHeaders BffClient::_authed() const {
    HttpHeaders headers;
    // Signed out there is no credential to present; "Bearer " with nothing (or a
    // placeholder) after it would only be a malformed credential.
    if (token_) {
        headers.emplaceBack("Authorization", "Bearer " + token_->toUtf8());
    }
    if (deviceId_) {
        headers.emplaceBack("X-Device-Id", deviceId_->toUtf8());
    }
    return headers;
}

int BffClient::retryAfter(const QJsonValue& body) {
    constexpr int fallback = 60;
    if (!body.isObject()) {
        return fallback;
    }
    const QJsonObject object = body.toObject();
    QJsonValue value = object.value(QStringLiteral("retryAfterSec"));
    // The second key counts only when the first is absent or null: a null retryAfterSec beside a
    // resendAfterSec of 30 gives 30. A first key that is present but holds no integer leads to the
    // fallback.
    if (value.isUndefined() || value.isNull()) {
        value = object.value(QStringLiteral("resendAfterSec"));
    }
    const std::optional<qint64> seconds = JsonObjectReader::integerOf(value);
    // The range is checked before the narrowing cast, so 3000000000 yields 60 and not a wrapped
    // number. Zero and negative values inside the range are returned as they are.
    if (!seconds || *seconds < std::numeric_limits<int>::min() ||
        *seconds > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(*seconds);
}

DeviceNotRegisteredException BffClient::conflict(const QJsonValue& /*body*/) {
    // The backend marks the case with the reason "device_not_registered", but a 409 on
    // these requests has no other meaning, so the body is not consulted.
    return DeviceNotRegisteredException();
}

// Transport

BffClient::Request BffClient::makeRequest(QByteArray method, QString path, bool authed,
                                          std::optional<QJsonObject> body) {
    Request request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.authed = authed;
    request.body = std::move(body);
    return request;
}

QUrl BffClient::urlFor(const QString& path, const QList<std::pair<QString, QString>>& query) const {
    // A path that begins with "/" replaces any path of the base address, which is why the base has
    // to be a bare origin.
    QUrl url = baseUrl_.resolved(QUrl(path));
    if (!query.isEmpty()) {
        // Encoded here in full: QUrlQuery would leave "+" as it is, which servers read as
        // a space.
        QStringList pairs;
        for (const auto& [key, value] : query) {
            // Key and value are encoded separately and joined by a literal "=", so a "&" or "="
            // inside a value cannot split the pair. The value "x+y z" becomes "x%2By%20z".
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' +
                                             QUrl::toPercentEncoding(value)));
        }
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QNetworkRequest BffClient::networkRequest(const QUrl& url, const HttpHeaders& extraHeaders,
                                          std::chrono::milliseconds receiveTimeout) const {
    QNetworkRequest request(url);
    for (const auto& [name, value] : options_.defaultHeaders) {
        request.setRawHeader(name, value);
    }
    for (const auto& [name, value] : extraHeaders) {
        request.setRawHeader(name, value);
    }
    request.setTransferTimeout(static_cast<int>(receiveTimeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Said here rather than left to the default: a redirect may go elsewhere, but never from
    // HTTPS down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    trustAlso(request, options_.extraTrustedCertificates);
    return request;
}

BffHttpError BffClient::transportFailure(const QNetworkReply& reply, bool connectTimedOut,
                                         std::chrono::milliseconds receiveTimeout) const {
    QString reason;
    if (connectTimedOut) {
        reason = QStringLiteral("could not connect to %1 within %2")
                     .arg(reply.url().host(), durationText(options_.connectTimeout));
    } else if (reply.error() == QNetworkReply::OperationCanceledError ||
               reply.error() == QNetworkReply::TimeoutError) {
        // Qt cancels a reply whose transfer time-out ran out; the other cancellations
        // (connect time-out, size limit) are told apart before this.
        reason = QStringLiteral("no data from %1 for %2")
                     .arg(reply.url().host(), durationText(receiveTimeout));
    } else {
        reason = reply.errorString();
    }
    logRequestFailure(reply, reason);
    return BffHttpError(reason);
}

BffHttpError BffClient::oversizeFailure(const QNetworkReply& reply, qint64 maxBytes) const {
    const QString reason = QStringLiteral("the reply of %1 is longer than %2")
                               .arg(reply.url().host(), BoundedReplyBody::describe(maxBytes));
    logRequestFailure(reply, reason);
    return BffHttpError(reason);
}

QCoro::Task<BffResponse> BffClient::send(Request request) {
    HttpHeaders headers = request.authed ? _authed() : HttpHeaders{};
    QByteArray payload;
    if (request.body) {
        headers.emplaceBack("Content-Type", "application/json");
        payload = QJsonDocument(*request.body).toJson(QJsonDocument::Compact);
    }
    QNetworkRequest networkRequest =
        this->networkRequest(urlFor(request.path, request.query), headers, options_.receiveTimeout);
    // API bodies come as they are. Left to itself Qt asks for gzip and inflates it; an endless
    // compressed body then stops coming after 8 MiB of output while the connection stays
    // busy, so that neither the size limit nor the receive time-out would end it. Asked for
    // the plain form, Qt inflates nothing, whatever the server sends.
    networkRequest.setRawHeader("Accept-Encoding", "identity");
    // A POST without a body still says that its body is empty: HTTP/1.1 servers may refuse a
    // request that could carry a body but gives no length (411, or 400 before routing).
    const bool sendsBody = request.body || request.method == "POST" || request.method == "PUT" ||
                           request.method == "PATCH";
    if (sendsBody && !request.body) {
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    }
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        sendsBody ? network_.sendCustomRequest(networkRequest, request.method, payload)
                  : network_.sendCustomRequest(networkRequest, request.method));
    const ConnectWatchdog watchdog(reply.get(), options_.connectTimeout);
    BoundedReplyBody body(reply.get(), options_.maxReplyBytes);
    co_await reply.get();

    if (body.exceeded()) {
        throw oversizeFailure(*reply, options_.maxReplyBytes);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error())) {
        throw transportFailure(*reply, watchdog.fired(), options_.receiveTimeout);
    }
    BffResponse response;
    response.statusCode = status.toInt();
    response.rawBody = body.take();
    response.body = BffResponse::decodeBody(response.rawBody, reply->rawHeader("Content-Type"));
    co_return response;
}
