#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <functional>

#include "l10n/failure_message.h"
#include "state/background_work.h"

class ActiveLocalizations;
class BffClient;
class SessionNotifier;

// One account operation started by a screen: the screen calls one of the operations, sees
// `busy` while it runs, and then either `succeeded` with the operation's result or `failed`
// with the text to show in the active language (also kept in `errorText`).
//
// Declared in a view, it lives and goes with that view: once it is gone its operation
// still runs to its end in the holders, but nothing reaches the view any more, so a screen
// that is gone neither navigates nor updates. It finds the app's holders through its QML
// engine when the view is complete; C++ hands them over with `use`.
class SessionAction : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The last failure's text; empty when none. Cleared when an operation starts.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit SessionAction(QObject* parent = nullptr);
    ~SessionAction() override;

    void use(SessionNotifier& session, BffClient& client, ActiveLocalizations& l10n);

    bool busy() const { return busy_; }
    QString errorText() const { return errorText_; }

    // Each answers false and does nothing while another operation of this action runs.
    // The result passed to `succeeded` is named after each.
    // → AccountCreated
    Q_INVOKABLE bool createAccount();
    Q_INVOKABLE bool loginWithNumber(const QString& number);
    // → OtpStart
    Q_INVOKABLE bool recoveryStart(const QString& email);
    // → the recovered account number
    Q_INVOKABLE bool recoverAndLogin(const QString& code, const QString& requestId);
    // → OtpStart
    Q_INVOKABLE bool linkEmailStart(const QString& email);
    Q_INVOKABLE bool linkEmailVerify(const QString& code, const QString& requestId);
    Q_INVOKABLE bool unlinkEmail();
    // → RedeemOutcome
    Q_INVOKABLE bool redeem(const QString& code);
    // → FreePlanStart
    Q_INVOKABLE bool startFreePlan();
    Q_INVOKABLE bool removeDevice(const QString& deviceId);
    Q_INVOKABLE bool signOut();
    Q_INVOKABLE bool deleteAccount();

    // Ends once the operation under way, if any, has ended.
    QCoro::Task<> settled() { return work_.settled(); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void succeeded(const QVariant& result);
    void failed(const QString& errorText);

private:
    using Operation = std::function<QCoro::Task<QVariant>()>;

    bool start(Operation operation, FailureContext context = FailureContext::general);
    QCoro::Task<> run(Operation operation, FailureContext context);
    void finish(const QVariant& result, std::exception_ptr failure, FailureContext context);

    QPointer<SessionNotifier> session_;
    BffClient* client_ = nullptr;
    QPointer<ActiveLocalizations> l10n_;
    bool busy_ = false;
    QString errorText_;
    BackgroundWork work_;
};
