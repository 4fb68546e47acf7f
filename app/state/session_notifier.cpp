#include "state/session_notifier.h"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <utility>

#include "api/bff_client.h"
#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "state/vpn_notifier.h"

namespace {

// What the splash screen shows when the store could not be read at start: the store's
// error code when the client got that far, else whatever the failure says of itself.
QString storageErrorText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SecureStorageUnavailableException& unavailable) {
        return unavailable.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// 401: the token is no longer valid; 404: the account is gone.
bool tokenRejected(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const BffHttpError& error) {
        return error.statusCode() == 401 || error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

}  // namespace

SessionNotifier::SessionNotifier(BffClient& client, VpnAccess vpn, QObject* parent)
    : QObject(parent), client_(client), vpn_(std::move(vpn)) {
    background_.own(_bootstrap());
}

SessionNotifier::~SessionNotifier() = default;

QCoro::Task<> SessionNotifier::_bootstrap() {
    const QPointer<SessionNotifier> self(this);
    std::exception_ptr loadFailure;
    try {
        co_await client_.loadToken();
    } catch (...) {
        loadFailure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (loadFailure) {
        publishStorageError(storageErrorText(loadFailure));
        co_return;
    }
    if (!client_.token()) {
        setState(SessionState::signedOut());
        co_return;
    }

    std::optional<Me> me;
    std::exception_ptr meFailure;
    try {
        me = co_await client_.me();
    } catch (...) {
        meFailure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (me) {
        publishSignedIn(me, client_.accountNumber());
        _ensureDeviceRegistered();
        co_return;
    }
    if (!tokenRejected(meFailure)) {
        // No connection, a time-out or another status: open signed in, without the status.
        publishSignedIn(std::nullopt, client_.accountNumber());
        co_return;
    }

    const bool renewed = co_await _renewWithStoredNumber();
    if (!self || renewed) {
        co_return;
    }
    try {
        co_await client_.clearIdentity();
    } catch (...) {
        // The user is signed out either way; a store that failed here fails the next start
        // with its own text.
    }
    if (!self) {
        co_return;
    }
    setState(SessionState::signedOut());
}

QCoro::Task<bool> SessionNotifier::_renewWithStoredNumber() {
    const std::optional<QString> number = client_.accountNumber();
    if (!number) {
        co_return false;
    }
    const QPointer<SessionNotifier> self(this);
    std::optional<Me> me;
    bool numberRejected = false;
    try {
        me = co_await client_.loginAccount(*number);
    } catch (const InvalidAccountNumberException&) {
        numberRejected = true;
    } catch (...) {
        // Anything else (offline, throttled) keeps the session: the next refresh may work.
    }
    if (!self) {
        // Nothing is left to decide for; the caller stops too.
        co_return true;
    }
    if (numberRejected) {
        co_return false;
    }
    publishSignedIn(me, number);
    if (me) {
        _ensureDeviceRegistered(true);
    }
    co_return true;
}

void SessionNotifier::_ensureDeviceRegistered(bool afterLogin) {
    if (registering_) {
        return;
    }
    if (!afterLogin) {
        const std::optional<MeDevices> devices =
            state_.me ? state_.me->devices : std::optional<MeDevices>();
        // Only a backend that says outright that this device is missing, with a slot free,
        // is worth a request; an unknown answer is not.
        const bool due =
            devices && devices->thisDeviceRegistered == false && devices->count < devices->limit;
        if (!due) {
            return;
        }
    }
    // Set before the request goes out: this is what drops a second registration.
    registering_ = true;
    background_.own(_registerDevice());
}

QCoro::Task<> SessionNotifier::_registerDevice() {
    const QPointer<SessionNotifier> self(this);
    bool registered = false;
    try {
        co_await client_.registerDevice();
        registered = true;
    } catch (...) {
        // Limit reached, disabled account, throttling, no connection: the holder tries again
        // after the next log-in or status that says the device is missing.
    }
    if (!self) {
        co_return;
    }
    if (registered) {
        // Still registering, so the device check of this refresh does nothing.
        co_await refresh();
        if (!self) {
            co_return;
        }
    }
    registering_ = false;
}

QCoro::Task<> SessionNotifier::retryBootstrap() {
    setState(SessionState::start());
    co_await _bootstrap();
}

QCoro::Task<> SessionNotifier::refresh() {
    if (!client_.token()) {
        co_return;
    }
    // A status asked for by one session must not land in another: signing out or in while
    // the request runs makes its answer stale.
    const std::optional<QString> askedWith = client_.token();
    const QPointer<SessionNotifier> self(this);
    std::optional<Me> me;
    try {
        me = co_await client_.me();
    } catch (...) {
        // The state stays as it was.
    }
    if (!self || !me || client_.token() != askedWith) {
        co_return;
    }
    publishMe(*me, true);
    _ensureDeviceRegistered();
}

QCoro::Task<AccountCreated> SessionNotifier::createAccount() {
    const QPointer<SessionNotifier> self(this);
    const AccountCreated created = co_await client_.createAccount();
    if (self) {
        publishSignedIn(created.me, created.accountNumber);
        _ensureDeviceRegistered(true);
    }
    co_return created;
}

QCoro::Task<> SessionNotifier::loginWithNumber(QString number) {
    const QPointer<SessionNotifier> self(this);
    const Me me = co_await client_.loginAccount(number);
    if (!self) {
        co_return;
    }
    // The client's copy is the normalised number: digits only.
    publishSignedIn(me, client_.accountNumber());
    _ensureDeviceRegistered(true);
}

QCoro::Task<OtpStart> SessionNotifier::recoveryStart(QString email) {
    const OtpStart started = co_await client_.recoveryStart(email.trimmed());
    co_return started;
}

QCoro::Task<QString> SessionNotifier::recoverAndLogin(QString code, QString requestId) {
    const QPointer<SessionNotifier> self(this);
    const QString number = co_await client_.recoveryVerify(code, requestId);
    if (self) {
        co_await loginWithNumber(number);
    }
    co_return number;
}

QCoro::Task<OtpStart> SessionNotifier::linkEmailStart(QString email) {
    const OtpStart started = co_await client_.linkEmailStart(email.trimmed());
    co_return started;
}

QCoro::Task<> SessionNotifier::linkEmailVerify(QString code, QString requestId) {
    const QPointer<SessionNotifier> self(this);
    co_await client_.linkEmailVerify(code, requestId);
    if (self) {
        // So that `hasRecoveryEmail` shows the link.
        co_await refresh();
    }
}

QCoro::Task<> SessionNotifier::unlinkEmail() {
    const QPointer<SessionNotifier> self(this);
    co_await client_.unlinkEmail();
    if (self) {
        co_await refresh();
    }
}

QCoro::Task<> SessionNotifier::deleteAccount() {
    const QPointer<SessionNotifier> self(this);
    co_await vpn_().disconnect();
    if (!self) {
        co_return;
    }
    // A failed deletion passes on here, before the identity is touched: the user stays
    // signed in.
    co_await client_.deleteAccount();
    if (!self) {
        co_return;
    }
    co_await client_.clearIdentity();
    if (self) {
        setState(SessionState::signedOut());
    }
}

QCoro::Task<> SessionNotifier::signOut() {
    const QPointer<SessionNotifier> self(this);
    co_await vpn_().disconnect();
    if (!self) {
        co_return;
    }
    // The device id stays: signing in again reuses this installation's slot.
    co_await client_.clearIdentity();
    if (self) {
        setState(SessionState::signedOut());
    }
}

QCoro::Task<FreePlanStart> SessionNotifier::startFreePlan() {
    const FreePlanStart started = co_await client_.startFreePlan();
    co_return started;
}

QCoro::Task<RedeemOutcome> SessionNotifier::redeem(QString code) {
    const QPointer<SessionNotifier> self(this);
    const RedeemOutcome outcome = co_await client_.redeem(code.trimmed());
    if (self) {
        publishMe(outcome.me, false);
    }
    co_return outcome;
}

void SessionNotifier::retryBootstrapInBackground() {
    background_.own(retryBootstrap());
}

void SessionNotifier::refreshInBackground() {
    background_.own(refresh());
}

QCoro::Task<> SessionNotifier::settled() {
    return background_.settled();
}

void SessionNotifier::setState(const SessionState& state) {
    replaceState(state_, state, [this] { emit stateChanged(state_); });
}

void SessionNotifier::publishSignedIn(const std::optional<Me>& me,
                                      const std::optional<QString>& number) {
    SessionState state;
    state.bootstrapping = false;
    state.authenticated = true;
    state.me = me;
    state.accountNumber = number;
    setState(state);
}

void SessionNotifier::publishMe(const Me& me, bool confirmsSession) {
    SessionState state = state_;
    state.me = me;
    state.authenticated = state.authenticated || confirmsSession;
    state.storageError.reset();
    setState(state);
}

void SessionNotifier::publishStorageError(const QString& text) {
    SessionState state = SessionState::signedOut();
    state.storageError = text;
    setState(state);
}
