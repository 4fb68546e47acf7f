/*
 * Wraps each account operation in a coroutine that awaits one call on the session or the client
 * and packs its result in a QVariant. They all go through start(), which lets one run at a time,
 * then run(), which awaits it and catches its exception, and finish(), which clears the busy state
 * and emits the outcome. The session, client and localizations must be set, by use() or
 * componentComplete(), before an operation can start.
 */
#include "app/session_action.h"

#include <QQmlEngine>
#include <QQmlInfo>

#include "api/bff_client.h"
#include "app/app_scope.h"
#include "l10n/active_localizations.h"
#include "state/session_notifier.h"

SessionAction::SessionAction(QObject* parent) : QObject(parent) {}

SessionAction::~SessionAction() = default;

void SessionAction::use(SessionNotifier& session, BffClient& client, ActiveLocalizations& l10n) {
    session_ = &session;
    client_ = &client;
    l10n_ = &l10n;
}

// When the engine has no AppScope the action stays as it was, so start() turns operations down
// unless use() was called from C++.
void SessionAction::componentComplete() {
    if (AppScope* scope = AppScope::of(qmlEngine(this))) {
        use(*scope->session(), scope->backend(), *scope->l10n());
    }
}

bool SessionAction::start(Operation operation, FailureContext context) {
    if (busy_) {
        return false;
    }
    // The callers have already captured session_ or client_ in their lambdas, possibly null;
    // returning here means such a lambda is never called.
    if (!session_ || !client_ || !l10n_) {
        qmlWarning(this) << "SessionAction has no app to act on";
        return false;
    }
    // Set before run(), because a QCoro task begins at the call and may reach finish() before
    // own() returns; set afterwards, busy_ could stay true with nothing running.
    busy_ = true;
    errorText_.clear();
    emit changed();
    work_.own(run(std::move(operation), context));
    return true;
}

// `operation` is taken by value: the awaited coroutine reads the lambda's captures, so the lambda
// has to live in this frame until that coroutine ends.
QCoro::Task<> SessionAction::run(Operation operation, FailureContext context) {
    const QPointer<SessionAction> self(this);
    QVariant result;
    std::exception_ptr failure;
    try {
        result = co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    // The view may have been destroyed during the await, so members are touched only while the
    // QPointer still holds.
    if (self) {
        finish(result, failure, context);
    }
}

void SessionAction::finish(const QVariant& result, std::exception_ptr failure,
                           FailureContext context) {
    // Cleared before the signals, so that a handler of `succeeded` or `failed` can start the next
    // operation at once.
    busy_ = false;
    if (failure) {
        errorText_ = l10n_ ? failureMessage(failure, *l10n_->texts(), context) : QString();
        emit changed();
        emit failed(errorText_);
        return;
    }
    emit changed();
    emit succeeded(result);
}

bool SessionAction::createAccount() {
    return start([session = session_]() -> QCoro::Task<QVariant> {
        const AccountCreated created = co_await session->createAccount();
        co_return QVariant::fromValue(created);
    });
}

bool SessionAction::loginWithNumber(const QString& number) {
    return start([session = session_, number]() -> QCoro::Task<QVariant> {
        co_await session->loginWithNumber(number);
        co_return QVariant();
    });
}

bool SessionAction::recoveryStart(const QString& email) {
    return start([session = session_, email]() -> QCoro::Task<QVariant> {
        const OtpStart otp = co_await session->recoveryStart(email);
        co_return QVariant::fromValue(otp);
    });
}

bool SessionAction::recoverAndLogin(const QString& code, const QString& requestId) {
    return start([session = session_, code, requestId]() -> QCoro::Task<QVariant> {
        const QString number = co_await session->recoverAndLogin(code, requestId);
        co_return QVariant(number);
    });
}

bool SessionAction::linkEmailStart(const QString& email) {
    return start([session = session_, email]() -> QCoro::Task<QVariant> {
        const OtpStart otp = co_await session->linkEmailStart(email);
        co_return QVariant::fromValue(otp);
    });
}

bool SessionAction::linkEmailVerify(const QString& code, const QString& requestId) {
    return start([session = session_, code, requestId]() -> QCoro::Task<QVariant> {
        co_await session->linkEmailVerify(code, requestId);
        co_return QVariant();
    });
}

bool SessionAction::unlinkEmail() {
    return start([session = session_]() -> QCoro::Task<QVariant> {
        co_await session->unlinkEmail();
        co_return QVariant();
    });
}

bool SessionAction::redeem(const QString& code) {
    return start([session = session_, code]() -> QCoro::Task<QVariant> {
        const RedeemOutcome outcome = co_await session->redeem(code);
        co_return QVariant::fromValue(outcome);
    });
}

bool SessionAction::startFreePlan() {
    return start(
        [session = session_]() -> QCoro::Task<QVariant> {
            const FreePlanStart claim = co_await session->startFreePlan();
            co_return QVariant::fromValue(claim);
        },
        FailureContext::freePlanStart);
}

// Goes to the client directly, not through the session. The lambda copies a plain pointer, so the
// client must outlive the operation.
bool SessionAction::removeDevice(const QString& deviceId) {
    return start(
        [client = client_, deviceId]() -> QCoro::Task<QVariant> {
            co_await client->revokeDevice(deviceId);
            co_return QVariant();
        },
        FailureContext::action);
}

bool SessionAction::signOut() {
    return start([session = session_]() -> QCoro::Task<QVariant> {
        co_await session->signOut();
        co_return QVariant();
    });
}

bool SessionAction::deleteAccount() {
    return start(
        [session = session_]() -> QCoro::Task<QVariant> {
            co_await session->deleteAccount();
            co_return QVariant();
        },
        FailureContext::action);
}
