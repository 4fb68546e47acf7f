#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "state/background_work.h"

class ActiveLocalizations;
class Clock;
class SessionNotifier;
struct RecoveryCodeArgs;

// The recovery code screen's state: the request a code must name, the wait before another
// code may be asked for (counted down once a second on the app's clock), one busy flag, and
// the error line. `verify` signs in with the code; `resend` asks for a new code.
//
// Declared in the screen, it finds the app's holders, its clock and the navigation's
// arguments when the view is complete; C++ hands them over with `use`. Once it is gone its
// requests still run to their end in the holders, but it neither reports nor counts on.
//
// It runs the requests itself rather than through SessionAction: a refused resend restarts
// the wait with the seconds the backend gave, which the failure's text alone does not carry.
class RecoveryCodeModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The address the code was sent to.
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString requestId READ requestId NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Empty when none; cleared when a request starts.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY changed)

public:
    explicit RecoveryCodeModel(QObject* parent = nullptr);
    ~RecoveryCodeModel() override;

    // Starts the wait with the seconds of the first reply.
    void use(SessionNotifier& session, Clock& clock, ActiveLocalizations& l10n,
             const RecoveryCodeArgs& args);

    const QString& email() const { return email_; }
    const QString& requestId() const { return requestId_; }
    int secondsLeft() const { return secondsLeft_; }
    bool busy() const { return busy_; }
    const QString& errorText() const { return errorText_; }
    QString resendLabel() const;
    bool canResend() const;

    Q_INVOKABLE bool canVerify(const QString& code, bool busy) const;
    // Each answers false and does nothing when it may not run now (a request under way, a
    // code that is not six characters, a wait that has not run out).
    Q_INVOKABLE bool verify(const QString& code);
    Q_INVOKABLE bool resend();

    // Ends once the requests and the countdown under way have ended.
    QCoro::Task<> settled() { return work_.settled(); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    // Signed in with the number the code gave.
    void verified(const QString& accountNumber);
    // A new code is on its way: the screen empties its field.
    void resent();

private:
    void _startCooldown(int seconds);
    QCoro::Task<> _countDown(std::uint64_t generation);
    QCoro::Task<> _verify(QString code);
    QCoro::Task<> _resend();
    void begin();
    void fail(std::exception_ptr failure);

    QPointer<SessionNotifier> session_;
    Clock* clock_ = nullptr;
    QPointer<ActiveLocalizations> l10n_;
    QMetaObject::Connection textsConnection_;
    QString email_;
    QString requestId_;
    int secondsLeft_ = 0;
    // Each new wait counts on its own; an older countdown sees the change and stops.
    std::uint64_t cooldownGeneration_ = 0;
    bool busy_ = false;
    QString errorText_;
    BackgroundWork work_;
};
