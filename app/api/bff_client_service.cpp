// The service endpoints of BffClient: servers, tunnel configuration, devices, prepaid codes,
// the free plan and the update check.

#include <QUrl>

#include "api/bff_client.h"
#include "api/json_object_reader.h"

// Turns each service operation into one HTTP request and its reply into a model, an empty result
// or a typed exception. An operation builds a Request with makeRequest, awaits send() and then
// looks at the status. send() returns for every HTTP status, so the endpoint's own statuses have
// to be tested before successObject() or requireSuccess() turns the remaining failures into the
// general error. A status has no shared meaning here: 409 is an unregistered device, a full device
// list or a used code, depending on the endpoint.
QCoro::Task<QList<ServerInfo>> BffClient::servers() {
    Request request = makeRequest("GET", QStringLiteral("/api/servers"), true);
    const BffResponse response = co_await send(std::move(request));
    if (response.statusCode == 409) {
        throw conflict(response.body);
    }
    co_return ServerInfo::listFromJson(response.successObject());
}

QCoro::Task<TunnelConfig> BffClient::subscription(bool adblock, std::optional<QString> location) {
    Request request = makeRequest("GET", QStringLiteral("/api/subscription"), true);
    if (location) {
        // The value goes in unencoded because urlFor() percent-encodes keys and values. Encoded
        // here as well, "a b" would leave as "a%2520b" instead of "a%20b".
        request.query.append({QStringLiteral("location"), *location});
    }
    // Ad blocking off is said by leaving the key out, never by "0".
    if (adblock) {
        request.query.append({QStringLiteral("adblock"), QStringLiteral("1")});
    }
    const BffResponse response = co_await send(std::move(request));
    if (response.statusCode == 409) {
        throw conflict(response.body);
    }
    if (response.statusCode == 503) {
        throw NoNodesAvailableException();
    }
    if (response.statusCode == 429) {
        // A body of {"retryAfterSec": 30} gives 30 seconds; one with neither wait key, or no JSON
        // object at all, gives 60.
        throw ThrottledException(retryAfter(response.body));
    }
    // The raw bytes are handed on without successObject(), so this check alone keeps an error body
    // from being taken for a configuration.
    response.requireSuccess();
    co_return TunnelConfig::fromBytes(response.rawBody);
}

QCoro::Task<> BffClient::registerDevice() {
    // Awaited before the request is sent, since it also fills the member from which _authed()
    // takes X-Device-Id: header and body then name the same device.
    const std::optional<QString> deviceId = co_await _ensureDeviceId();
    if (!deviceId) {
        co_return;
    }
    Request request = makeRequest("POST", QStringLiteral("/api/devices"), true,
                                  QJsonObject{{QStringLiteral("deviceId"), *deviceId}});
    const BffResponse response = co_await send(std::move(request));
    switch (response.statusCode) {
        case 403:
            throw AccountDisabledException();
        case 409:
            // Not conflict(): the device is only now being registered, so 409 here means that no
            // slot is left.
            throw DeviceLimitReachedException();
        case 429:
            throw ThrottledException(retryAfter(response.body));
        default:
            response.requireSuccess();
    }
}

QCoro::Task<DevicesResponse> BffClient::listDevices() {
    Request request = makeRequest("GET", QStringLiteral("/api/devices"), true);
    const BffResponse response = co_await send(std::move(request));
    co_return DevicesResponse::fromJson(response.successObject());
}

// An id "a/b" is sent as "a%2Fb", so its slash cannot start another path segment.
QCoro::Task<> BffClient::revokeDevice(QString id) {
    // The id is one path segment, whatever characters it holds.
    Request request = makeRequest(
        "DELETE",
        QStringLiteral("/api/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(id)), true);
    const BffResponse response = co_await send(std::move(request));
    // Already gone is what the caller wanted.
    if (response.statusCode == 404) {
        co_return;
    }
    response.requireSuccess();
}

QCoro::Task<RedeemOutcome> BffClient::redeem(QString code) {
    Request request = makeRequest("POST", QStringLiteral("/api/redeem"), true,
                                  QJsonObject{{QStringLiteral("code"), code}});
    const BffResponse response = co_await send(std::move(request));
    switch (response.statusCode) {
        case 400:
            throw RedeemInvalidCodeException();
        case 403:
            throw AccountDisabledException();
        case 409:
            throw RedeemAlreadyUsedException();
        case 429:
            throw ThrottledException(retryAfter(response.body));
        default:
            // Success and unmapped failures both leave the switch; successObject() below tells
            // them apart.
            break;
    }
    co_return RedeemOutcome::fromJson(response.successObject());
}

QCoro::Task<FreePlanStart> BffClient::startFreePlan() {
    // No body is given, so send() announces a length of zero for this POST.
    Request request = makeRequest("POST", QStringLiteral("/api/me/free-plan"), true);
    const BffResponse response = co_await send(std::move(request));
    if (response.statusCode == 404) {
        throw FreePlanUnavailableException();
    }
    if (response.statusCode == 429) {
        throw ThrottledException(retryAfter(response.body));
    }
    co_return FreePlanStart::fromJson(response.successObject());
}

QCoro::Task<std::optional<AppUpdateInfo>> BffClient::latestAppUpdate(QString platform,
                                                                     std::optional<QString> abi,
                                                                     std::optional<QString> arch) {
    // Sent without authentication, so neither the token nor the device id goes along and the check
    // works signed out.
    Request request = makeRequest("GET", QStringLiteral("/api/app/latest"), false);
    request.query.append({QStringLiteral("platform"), platform});
    if (abi) {
        request.query.append({QStringLiteral("abi"), *abi});
    }
    if (arch) {
        request.query.append({QStringLiteral("arch"), *arch});
    }
    const BffResponse response = co_await send(std::move(request));
    if (response.statusCode == 404) {
        // Tested before successObject(), which would otherwise report the missing update as a
        // failure.
        co_return std::nullopt;
    }
    co_return AppUpdateInfo::fromJson(response.successObject());
}
