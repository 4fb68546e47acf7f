#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/followed.h"
#include "l10n/app_localizations.h"
#include "screens/account_screen_content.h"
#include "state/session_notifier.h"

// The account screen's logic for QML: it follows the session, the active texts and the
// language override, and exposes what each card and row shows. Its own state is whether the
// number is shown; the rest is recomputed on every change of the session.
class AccountScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SessionNotifier* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY textsChanged)
    // The language override: "en", "es", or "" when the app follows the system.
    Q_PROPERTY(
        QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)

    Q_PROPERTY(bool hasNumber READ hasNumber NOTIFY contentChanged)
    // The 16 digits without spaces, for the clipboard and the QR code.
    Q_PROPERTY(QString accountNumber READ accountNumber NOTIFY contentChanged)
    Q_PROPERTY(bool numberVisible READ numberVisible NOTIFY numberVisibleChanged)
    // In groups of four while visible, dots while masked.
    Q_PROPERTY(QString shownNumber READ shownNumber NOTIFY numberVisibleChanged)
    Q_PROPERTY(bool offerRecovery READ offerRecovery NOTIFY contentChanged)

    Q_PROPERTY(bool showStatusRow READ showStatusRow NOTIFY contentChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY contentChanged)
    Q_PROPERTY(QString daysLeftNote READ daysLeftNote NOTIFY contentChanged)
    Q_PROPERTY(bool showFreePlanRow READ showFreePlanRow NOTIFY contentChanged)
    Q_PROPERTY(bool freePlanActive READ freePlanActive NOTIFY contentChanged)
    Q_PROPERTY(bool freePlanRenewable READ freePlanRenewable NOTIFY contentChanged)
    Q_PROPERTY(bool freePlanShowBar READ freePlanShowBar NOTIFY contentChanged)
    Q_PROPERTY(double freePlanBarValue READ freePlanBarValue NOTIFY contentChanged)
    Q_PROPERTY(QString freePlanLine READ freePlanLine NOTIFY contentChanged)
    Q_PROPERTY(bool showTelegramOffer READ showTelegramOffer NOTIFY contentChanged)

    Q_PROPERTY(bool recoveryLinked READ recoveryLinked NOTIFY contentChanged)
    Q_PROPERTY(QString devicesSubtitle READ devicesSubtitle NOTIFY contentChanged)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY contentChanged)
    // The language dialog's choices are "system", "es" and "en"; this is the one that matches
    // the override and carries the check mark (no override matches "system").
    Q_PROPERTY(QString currentLanguageChoice READ currentLanguageChoice NOTIFY contentChanged)

public:
    static inline const QString maskedNumber = QStringLiteral("•••• •••• •••• ••••");

    explicit AccountScreenModel(QObject* parent = nullptr);

    SessionNotifier* session() const { return session_; }
    void setSession(SessionNotifier* session);
    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);
    const QString& languageCode() const { return languageCode_; }
    void setLanguageCode(const QString& languageCode);

    bool hasNumber() const { return content_.hasNumber; }
    QString accountNumber() const;
    bool numberVisible() const { return numberVisible_; }
    QString shownNumber() const;
    bool offerRecovery() const { return content_.offerRecovery; }
    bool showStatusRow() const { return content_.showStatusRow; }
    QString statusLine() const { return content_.status.statusLine; }
    QString daysLeftNote() const { return content_.status.daysLeftNote; }
    bool showFreePlanRow() const { return content_.showFreePlanRow; }
    bool freePlanActive() const { return content_.freePlan.active; }
    bool freePlanRenewable() const { return content_.freePlan.renewable; }
    bool freePlanShowBar() const { return content_.freePlan.showBar; }
    double freePlanBarValue() const { return content_.freePlan.barValue; }
    QString freePlanLine() const { return content_.freePlan.line; }
    bool showTelegramOffer() const { return content_.showTelegramOffer; }
    bool recoveryLinked() const { return content_.recoveryLinked; }
    QString devicesSubtitle() const { return content_.devicesSubtitle; }
    QString languageLabel() const;
    QString currentLanguageChoice() const;

    Q_INVOKABLE void toggleNumberVisible();
    // Puts the 16 digits on the clipboard, also while they are masked; false without a number.
    Q_INVOKABLE bool copyNumber() const;
    // The override a choice sets: "" for "system".
    Q_INVOKABLE static QString languageCodeOf(const QString& choice);

signals:
    void sessionChanged();
    void textsChanged();
    void languageCodeChanged();
    void contentChanged();
    void numberVisibleChanged();

private:
    void recompute();

    Followed<SessionNotifier> session_;
    QPointer<AppLocalizations> texts_;
    QString languageCode_;
    bool numberVisible_ = false;
    AccountScreenContent content_;
};
