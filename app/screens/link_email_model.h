#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "api/account_models.h"
#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "screens/resend_countdown.h"

class SessionNotifier;
class SnackBarMessages;

// The link e-mail screen's logic: the address step (send a code to a valid address), then
// the code step (verify the 6-digit code, resend it once the countdown has run out). Every
// failure ends as the error text under the visible field; the step, the typed text and the
// pending request stay. A verification that succeeds posts "Recovery email linked" and asks
// the screen to close, and still links and posts when the screen is already gone.
class LinkEmailModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY textsChanged)
    // The code field's text; the verify button follows it.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    Q_PROPERTY(bool verifyEnabled READ verifyEnabled NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY changed)

public:
    explicit LinkEmailModel(QObject* parent = nullptr);
    ~LinkEmailModel() override;

    // Made outside QML (tests): the clock of the countdown, the session, and where the
    // success message goes.
    void setDependencies(Clock& clock, SessionNotifier& session, SnackBarMessages& snackBar);

    // The address pattern the recovery screen uses too (white space being any Unicode
    // space); the whole address.
    static bool _isEmail(const QString& address);

    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);
    const QString& code() const { return code_; }
    void setCode(const QString& code);
    bool codeStep() const { return pending_.has_value(); }
    bool busy() const { return busy_; }
    const QString& errorText() const { return errorText_; }
    QString introText() const;
    bool verifyEnabled() const;
    int countdown() const { return countdown_ ? countdown_->seconds() : 0; }
    QString resendLabel() const;
    bool resendEnabled() const { return !busy_ && countdown() <= 0; }
    // The request the code belongs to; empty before the first send.
    QString requestId() const { return pending_ ? pending_->requestId : QString(); }

    // The address step's button and Enter: the typed address, trimmed. With `resend`, the
    // address the code was last sent to.
    Q_INVOKABLE void sendCode(const QString& typedAddress, bool resend = false);
    // The code step's button and Enter: only a code of exactly 6 characters is sent.
    Q_INVOKABLE void verify();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void textsChanged();
    void changed();
    // A code was sent: the screen empties the code field.
    void codeSent();
    // Linked: the screen closes itself.
    void linked();

private:
    QCoro::Task<> _sendCode(QString address, bool resend);
    QCoro::Task<> _verify(QString code, QString requestId);
    void _startCooldown(int seconds);
    void setBusy(bool busy);
    void setError(const QString& text);
    void own(QCoro::Task<> task);

    QPointer<SessionNotifier> session_;
    QPointer<SnackBarMessages> snackBar_;
    QPointer<AppLocalizations> texts_;
    std::unique_ptr<ResendCountdown> countdown_;
    QString code_;
    QString sentTo_;
    std::optional<OtpStart> pending_;
    bool busy_ = false;
    QString errorText_;
    std::vector<QCoro::Task<>> background_;
};
