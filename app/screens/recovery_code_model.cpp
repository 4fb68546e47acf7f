/*
 * Keeps one request under way at a time and a wait that ticks beside it. Dependencies arrive
 * through use, directly or from componentComplete, and the first reply starts the wait. A
 * verification or resend passes its guard, marks the model busy, then runs as a coroutine held by
 * work_. Each coroutine may resume after the model is gone, so it checks a guarded pointer before
 * touching members.
 */
#include "screens/recovery_code_model.h"

#include <QQmlEngine>
#include <QtQml>
#include <chrono>

#include "api/bff_exceptions.h"
#include "app/app_scope.h"
#include "core/clock.h"
#include "l10n/active_localizations.h"
#include "router/recovery_code_args.h"
#include "screens/recovery_code_rules.h"
#include "state/session_notifier.h"

RecoveryCodeModel::RecoveryCodeModel(QObject* parent) : QObject(parent) {}

RecoveryCodeModel::~RecoveryCodeModel() = default;

void RecoveryCodeModel::use(SessionNotifier& session, Clock& clock, ActiveLocalizations& l10n,
                            const RecoveryCodeArgs& args) {
    session_ = &session;
    clock_ = &clock;
    // Without this, a second call would leave the earlier texts object connected, and its changes
    // would still be announced here.
    disconnect(textsConnection_);
    l10n_ = &l10n;
    textsConnection_ =
        connect(&l10n, &ActiveLocalizations::textsChanged, this, &RecoveryCodeModel::changed);
    email_ = args.email;
    requestId_ = args.otp.requestId;
    _startCooldown(args.otp.resendAfterSec);
}

void RecoveryCodeModel::componentComplete() {
    AppScope* scope = AppScope::of(qmlEngine(this));
    if (!scope) {
        qmlWarning(this) << "RecoveryCodeModel has no app to act on";
        return;
    }
    // The router lets the code screen show only with its arguments.
    const QVariant extra = scope->router()->extra();
    // The exact type is checked first because value would otherwise hand back default-constructed
    // arguments, with no address or request to act on.
    if (extra.metaType() != QMetaType::fromType<RecoveryCodeArgs>()) {
        qmlWarning(this) << "RecoveryCodeModel was opened without its arguments";
        return;
    }
    use(*scope->session(), scope->clock(), *scope->l10n(), extra.value<RecoveryCodeArgs>());
}

QString RecoveryCodeModel::resendLabel() const {
    return l10n_ ? RecoveryCodeRules::resendLabel(secondsLeft_, *l10n_->texts()) : QString();
}

bool RecoveryCodeModel::canResend() const {
    return RecoveryCodeRules::canResend(secondsLeft_, busy_);
}

bool RecoveryCodeModel::canVerify(const QString& code, bool busy) const {
    return RecoveryCodeRules::canVerify(code, busy);
}

bool RecoveryCodeModel::verify(const QString& code) {
    if (!session_ || !canVerify(code, busy_)) {
        return false;
    }
    // Must come before the coroutine is called: a QCoro task runs at once up to its first
    // suspension, and its ending clears busy_ again.
    begin();
    work_.own(_verify(code.trimmed()));
    return true;
}

bool RecoveryCodeModel::resend() {
    if (!session_ || !canResend()) {
        return false;
    }
    begin();
    work_.own(_resend());
    return true;
}

void RecoveryCodeModel::begin() {
    busy_ = true;
    errorText_.clear();
    emit changed();
}

void RecoveryCodeModel::fail(std::exception_ptr failure) {
    errorText_ = l10n_ ? RecoveryCodeRules::failureText(failure, *l10n_->texts()) : QString();
}

// The code is taken by value because the caller passes a temporary; a reference would dangle after
// the first suspension.
QCoro::Task<> RecoveryCodeModel::_verify(QString code) {
    const QPointer<RecoveryCodeModel> self(this);
    const QPointer<SessionNotifier> session = session_;
    QString number;
    std::exception_ptr failure;
    try {
        number = co_await session->recoverAndLogin(code, requestId_);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure was only stored above, so success and failure both pass this check before any
    // member is written.
    if (!self) {
        co_return;
    }
    busy_ = false;
    if (failure) {
        fail(failure);
    }
    emit changed();
    if (!failure) {
        emit verified(number);
    }
}

QCoro::Task<> RecoveryCodeModel::_resend() {
    const QPointer<RecoveryCodeModel> self(this);
    const QPointer<SessionNotifier> session = session_;
    std::optional<OtpStart> otp;
    std::exception_ptr failure;
    try {
        otp = co_await session->recoveryStart(email_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    busy_ = false;
    // An empty otp means the call threw, so failure is certain to be set below.
    if (otp) {
        requestId_ = otp->requestId;
        emit resent();
        // Emits changed itself, which also announces the new request id and the cleared busy flag.
        _startCooldown(otp->resendAfterSec);
        co_return;
    }
    // Rethrown only to sort it by type: a throttled reply of 30 seconds restarts the wait at 30.
    try {
        std::rethrow_exception(failure);
    } catch (const OtpThrottledException& throttled) {
        // The backend says how long the wait really is; the countdown follows it.
        _startCooldown(throttled.retryAfterSec());
    } catch (...) {
        // Any other failure leaves the countdown as it was.
    }
    // Set after the countdown's own signal, so the error text needs the further changed below.
    fail(failure);
    emit changed();
}

void RecoveryCodeModel::_startCooldown(int seconds) {
    // Raised even for a wait of zero, so that an older countdown stops in that case too.
    ++cooldownGeneration_;
    secondsLeft_ = seconds;
    emit changed();
    if (secondsLeft_ > 0 && clock_) {
        work_.own(_countDown(cooldownGeneration_));
    }
}

QCoro::Task<> RecoveryCodeModel::_countDown(std::uint64_t generation) {
    using namespace std::chrono_literals;
    const QPointer<RecoveryCodeModel> self(this);
    Clock& clock = *clock_;
    while (true) {
        co_await clock.delay(1s);
        // The pointer is tested first, as the generation is a member. If wait 1 is replaced by
        // wait 2, the older loop wakes, finds 2 instead of 1 and leaves without taking a second
        // off the new wait.
        if (!self || cooldownGeneration_ != generation) {
            co_return;
        }
        --secondsLeft_;
        emit changed();
        if (secondsLeft_ <= 0) {
            co_return;
        }
    }
}
