// The account and identity endpoints of BffClient.

#include <QRegularExpression>

#include "api/bff_client.h"
#include "api/json_object_reader.h"

namespace {

// White space and hyphens are how people group the number; anything else is left for the
// backend to judge.
QString normaliseAccountNumber(const QString& number) {
    // Unicode-aware, so that a no-break space pasted with the number goes too.
    static const QRegularExpression separators(QStringLiteral("[\\s-]"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // remove() changes the string in place, hence the copy. "1234-5678 9012" becomes
    // "123456789012", while letters or other signs stay in.
    QString normalised = number;
    normalised.remove(separators);
    return normalised;
}

// Anything unusable counts as no attempts left: a body that is no object, a missing key, a
// negative number or one beyond int. An attemptsLeft of 3 gives 3 and -1 gives 0, so a caller
// cannot tell a reported 0 from a missing value.
int attemptsLeftOf(const QJsonValue& body) {
    if (!body.isObject()) {
        return 0;
    }
    const std::optional<qint64> attempts =
        JsonObjectReader::integerOf(body.toObject().value(QStringLiteral("attemptsLeft")));
    return attempts && *attempts >= 0 && *attempts <= std::numeric_limits<int>::max()
               ? static_cast<int>(*attempts)
               : 0;
}

// The statuses shared by the two code verification requests.
void throwVerifyFailure(const BffResponse& response) {
    switch (response.statusCode) {
        case 400:
            throw OtpInvalidCodeException(attemptsLeftOf(response.body));
        case 410:
            throw OtpExpiredException();
        case 429:
            throw OtpTooManyAttemptsException();
        default:
            // Returns quietly for a successful status, and only then does the function return at
            // all. Callers may therefore treat the lines after the call as the success path.
            response.requireSuccess();
    }
}

}  // namespace

QCoro::Task<AccountCreated> BffClient::createAccount() {
    // Sent without authentication, so neither an earlier token nor the device id goes along. The
    // empty object makes the body "{}" with a JSON content type, where no body at all would send a
    // length of 0.
    Request request = makeRequest("POST", QStringLiteral("/api/account"), false, QJsonObject{});
    const BffResponse response = co_await send(std::move(request));
    // Handled before successObject(), which would report a 429 as a general failure and lose the
    // waiting time.
    if (response.statusCode == 429) {
        throw ThrottledException(retryAfter(response.body));
    }
    const JsonObjectReader reply(response.successObject(), {});
    // Token and number are kept before "me" is read: an account that exists must not be
    // lost because its status came malformed.
    const QString token = reply.requireText(QStringLiteral("token"));
    co_await _setToken(token);
    const QString number = reply.requireText(QStringLiteral("accountNumber"));
    co_await _setAccountNumber(number);
    AccountCreated created;
    created.accountNumber = number;
    // Throws when the status is malformed, but by now the identity is in place, so a later me()
    // can fetch the status again.
    created.me = Me::fromJson(reply.requireObject(QStringLiteral("me")));
    co_return created;
}

QCoro::Task<Me> BffClient::loginAccount(QString number) {
    const QString normalised = normaliseAccountNumber(number);
    Request request = makeRequest("POST", QStringLiteral("/api/auth/account"), false,
                                  QJsonObject{{QStringLiteral("accountNumber"), normalised}});
    const BffResponse response = co_await send(std::move(request));
    // On this request a 400 is taken to mean a number the backend does not accept, whatever the
    // body says.
    if (response.statusCode == 400) {
        throw InvalidAccountNumberException();
    }
    if (response.statusCode == 429) {
        throw ThrottledException(retryAfter(response.body));
    }
    const JsonObjectReader reply(response.successObject(), {});
    // Read before anything is stored: a reply without a token throws here and leaves the previous
    // identity untouched.
    const QString token = reply.requireText(QStringLiteral("token"));
    co_await _setToken(token);
    // Keeps the number as it was sent, without separators, because the reply is not asked for one.
    // As in createAccount(), this happens before "me" is read.
    co_await _setAccountNumber(normalised);
    co_return Me::fromJson(reply.requireObject(QStringLiteral("me")));
}

QCoro::Task<Me> BffClient::me() {
    Request request = makeRequest("GET", QStringLiteral("/api/me"), true);
    const BffResponse response = co_await send(std::move(request));
    // Here the whole reply is the account status, so the path starts empty and not with the
    // default "me" used for a nested one.
    co_return Me::fromJson(response.successObject(), {});
}

QCoro::Task<> BffClient::deleteAccount() {
    Request request = makeRequest("DELETE", QStringLiteral("/api/account"), true);
    const BffResponse response = co_await send(std::move(request));
    // Only the backend's side is handled. Token and account number stay in memory and in the store
    // until clearIdentity() is called.
    response.requireSuccess();
}

QCoro::Task<OtpStart> BffClient::linkEmailStart(QString email) {
    // Not a coroutine itself: it builds the request at once and hands on the task of _otpStart().
    // The e-mail is already copied into the request, so the task does not depend on this
    // function's parameter.
    return _otpStart(makeRequest("POST", QStringLiteral("/api/account/email"), true,
                                 QJsonObject{{QStringLiteral("email"), email}}));
}

QCoro::Task<OtpStart> BffClient::_otpStart(Request request) {
    const BffResponse response = co_await send(std::move(request));
    // The wait applies to mailing a code, so it gets its own exception type, apart from the
    // ThrottledException of account creation and log-in.
    if (response.statusCode == 429) {
        throw OtpThrottledException(retryAfter(response.body));
    }
    co_return OtpStart::fromJson(response.successObject());
}

QCoro::Task<> BffClient::linkEmailVerify(QString code, QString requestId) {
    // Without a known number the key is still sent, with an explicit null. The value is taken
    // before the request is awaited, so a change of identity meanwhile does not affect it.
    const QJsonValue number =
        accountNumber_ ? QJsonValue(*accountNumber_) : QJsonValue(QJsonValue::Null);
    Request request = makeRequest("POST", QStringLiteral("/api/account/email/verify"), true,
                                  QJsonObject{{QStringLiteral("requestId"), requestId},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("accountNumber"), number}});
    const BffResponse response = co_await send(std::move(request));
    // Success carries nothing to read, so the body of a successful reply is ignored.
    throwVerifyFailure(response);
}

QCoro::Task<> BffClient::unlinkEmail() {
    Request request = makeRequest("DELETE", QStringLiteral("/api/account/email"), true);
    const BffResponse response = co_await send(std::move(request));
    response.requireSuccess();
}

QCoro::Task<OtpStart> BffClient::recoveryStart(QString email) {
    // Unauthenticated, unlike linkEmailStart(): whoever recovers an account has no session yet.
    // The rest of the path through _otpStart() is the same.
    return _otpStart(makeRequest("POST", QStringLiteral("/api/recovery/email"), false,
                                 QJsonObject{{QStringLiteral("email"), email}}));
}

QCoro::Task<QString> BffClient::recoveryVerify(QString code, QString requestId) {
    Request request = makeRequest(
        "POST", QStringLiteral("/api/recovery/verify"), false,
        QJsonObject{{QStringLiteral("requestId"), requestId}, {QStringLiteral("code"), code}});
    const BffResponse response = co_await send(std::move(request));
    // Has to come first, so that a wrong or expired code surfaces as its typed exception before
    // the body is read as a success. What follows returns only the number; token_ and
    // accountNumber_ stay as they were, and a session needs a separate loginAccount().
    throwVerifyFailure(response);
    co_return JsonObjectReader(response.successObject(), {})
        .requireText(QStringLiteral("accountNumber"));
}
