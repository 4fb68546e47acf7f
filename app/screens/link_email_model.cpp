/*
 * Links an email address in two steps: request a code for the address, then verify the typed code
 * with the request id that came back. Each step checks its input, sets busy_, clears the old error
 * and starts a coroutine, which own() keeps while it is unfinished. sentTo_ and pending_ carry the
 * result of the first step to the second. setDependencies must run before either step, since
 * without a session the coroutines end without a request.
 */
#include "screens/link_email_model.h"

#include <QQmlEngine>

#include "api/bff_exceptions.h"
#include "app/app_scope.h"
#include "core/email_pattern.h"
#include "components/snack_bar_messages.h"
#include "l10n/failure_message.h"
#include "state/providers.h"
#include "state/session_notifier.h"

LinkEmailModel::LinkEmailModel(QObject* parent) : QObject(parent) {}

LinkEmailModel::~LinkEmailModel() = default;

void LinkEmailModel::setDependencies(Clock& clock, SessionNotifier& session,
                                     SnackBarMessages& snackBar) {
    session_ = &session;
    snackBar_ = &snackBar;
    countdown_ = std::make_unique<ResendCountdown>(clock);
    // The resend label is computed from the countdown, so each tick has to be passed on as changed
    // for QML to read it again.
    connect(countdown_.get(), &ResendCountdown::secondsChanged, this, &LinkEmailModel::changed);
}

void LinkEmailModel::componentComplete() {
    // Dependencies set before QML completes the object take precedence over the app's own.
    if (countdown_) {
        return;
    }
    if (AppScope* scope = AppScope::of(qmlEngine(this))) {
        setDependencies(scope->providers().clock(), scope->providers().session(),
                        *scope->snackBar());
    }
}

bool LinkEmailModel::_isEmail(const QString& address) {
    return matchesEmailPattern(address);
}

void LinkEmailModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    emit textsChanged();
    emit changed();
}

void LinkEmailModel::setCode(const QString& code) {
    if (code_ == code) {
        return;
    }
    code_ = code;
    emit changed();
}

QString LinkEmailModel::introText() const {
    if (!texts_) {
        return {};
    }
    return codeStep() ? texts_->codeSentTo(sentTo_) : texts_->linkEmailIntro();
}

bool LinkEmailModel::verifyEnabled() const {
    // Only the trimmed length counts: " 123456 " enables the button, and so do six letters.
    return !busy_ && code_.trimmed().size() == 6;
}

QString LinkEmailModel::resendLabel() const {
    if (!texts_) {
        return {};
    }
    return countdown() < 1 ? texts_->resendCode() : texts_->resendIn(countdown());
}

void LinkEmailModel::sendCode(const QString& typedAddress, bool resend) {
    // Enter in the field while a request runs would mail a second code that replaces the
    // first, so the code the user is about to read no longer works.
    if (busy_) {
        return;
    }
    // A resend ignores the typed text and uses the address of the last successful send, so editing
    // the field cannot redirect it.
    const QString address = resend ? sentTo_ : typedAddress.trimmed();
    if (!_isEmail(address)) {
        setError(texts_ ? texts_->invalidEmail() : QString());
        return;
    }
    // Set before the coroutine starts, so a second call is already refused while the first request
    // is waiting.
    setBusy(true);
    setError({});
    own(_sendCode(address, resend));
}

// The address is taken by value because the coroutine outlives sendCode, whose local variable
// would be gone after the first suspension.
QCoro::Task<> LinkEmailModel::_sendCode(QString address, bool resend) {
    // The model can be destroyed while the request is awaited; after each co_await, members are
    // reached only through this pointer once it has been checked.
    const QPointer<LinkEmailModel> self(this);
    const QPointer<SessionNotifier> session = session_;
    if (!session) {
        setBusy(false);
        co_return;
    }
    try {
        const OtpStart start = co_await session->linkEmailStart(address);
        if (!self) {
            co_return;
        }
        // Address and request id change only on success and before codeSent, so its handlers see
        // the new pair. A failed resend leaves the earlier pair in place.
        self->sentTo_ = address;
        self->pending_ = start;
        emit self->codeSent();
        self->_startCooldown(start.resendAfterSec);
    } catch (const OtpThrottledException& throttled) {
        if (self) {
            // With a wait of 30 seconds both kinds of send show the message, but only a resend
            // also starts the 30-second countdown.
            if (resend) {
                self->_startCooldown(throttled.retryAfterSec());
            }
            self->setError(self->texts_ ? self->texts_->waitBeforeNewCode(throttled.retryAfterSec())
                                        : QString());
        }
    } catch (...) {
        if (self) {
            self->setError(self->texts_ ? failureMessage(std::current_exception(), *self->texts_)
                                        : QString());
        }
    }
    if (self) {
        self->setBusy(false);
    }
}

void LinkEmailModel::verify() {
    const QString code = code_.trimmed();
    // As for sending: a second verification of the same code would fail after the first
    // succeeded.
    if (busy_ || code.size() != 6 || !pending_) {
        return;
    }
    setBusy(true);
    setError({});
    own(_verify(code, pending_->requestId));
}

QCoro::Task<> LinkEmailModel::_verify(QString code, QString requestId) {
    const QPointer<LinkEmailModel> self(this);
    const QPointer<SessionNotifier> session = session_;
    const QPointer<SnackBarMessages> snackBar = snackBar_;
    // Taken now: the success message is still posted once the screen is gone.
    const QString linkedText = texts_ ? texts_->emailLinked() : QString();
    if (!session) {
        setBusy(false);
        co_return;
    }
    try {
        co_await session->linkEmailVerify(code, requestId);
        // Checked apart from self, because the snack bar can outlive this model.
        if (snackBar) {
            snackBar->show(linkedText);
        }
        if (self) {
            // Busy is cleared before linked is emitted, since a handler may close the screen and
            // destroy the model; nothing touches self afterwards.
            self->setBusy(false);
            emit self->linked();
        }
        co_return;
    } catch (...) {
        if (self && self->texts_) {
            self->setError(
                failureMessage(std::current_exception(), *self->texts_, FailureContext::general));
        }
    }
    if (self) {
        self->setBusy(false);
    }
}

void LinkEmailModel::_startCooldown(int seconds) {
    if (countdown_) {
        countdown_->start(seconds);
    }
}

void LinkEmailModel::setBusy(bool busy) {
    if (busy_ == busy) {
        return;
    }
    busy_ = busy;
    emit changed();
}

void LinkEmailModel::setError(const QString& text) {
    if (errorText_ == text) {
        return;
    }
    errorText_ = text;
    emit changed();
}

void LinkEmailModel::own(QCoro::Task<> task) {
    // Finished tasks are removed when the next one is added, not when they end. A task that
    // completed without suspending is never stored.
    std::erase_if(background_, [](const QCoro::Task<>& kept) { return kept.isReady(); });
    if (!task.isReady()) {
        background_.push_back(std::move(task));
    }
}
