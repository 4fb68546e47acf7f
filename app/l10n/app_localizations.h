#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>

#include "l10n/date_skeleton_format.h"
#include "l10n/plural_text.h"

// The app's texts in one language. Fixed texts are constant properties, texts built around
// a value are invokable functions taking that value; both are virtual, so QML reading the
// active set through this type gets the language's own text. The languages are
// AppLocalizationsEn and AppLocalizationsEs; each screen's texts form one group in all
// three files.
class AppLocalizations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE(
        "The text sets are made by the app; read the active one from ActiveLocalizations")

    Q_PROPERTY(QString localeName READ localeName CONSTANT)

    // Shared by every screen.
    Q_PROPERTY(QString appTitle READ appTitle CONSTANT)
    Q_PROPERTY(QString genericError READ genericError CONSTANT)
    Q_PROPERTY(QString retry READ retry CONSTANT)
    // Names of the small icon buttons, for screen readers.
    Q_PROPERTY(QString back READ back CONSTANT)
    Q_PROPERTY(QString close READ close CONSTANT)
    // Titles of the screens pushed over the main shell.
    Q_PROPERTY(QString linkEmailTitle READ linkEmailTitle CONSTANT)
    Q_PROPERTY(QString devicesTitle READ devicesTitle CONSTANT)

    // Main shell.
    Q_PROPERTY(QString tabHome READ tabHome CONSTANT)
    Q_PROPERTY(QString tabServers READ tabServers CONSTANT)
    Q_PROPERTY(QString tabAccount READ tabAccount CONSTANT)

    // Splash screen, when the secure store cannot be opened.
    Q_PROPERTY(QString storageErrorTitle READ storageErrorTitle CONSTANT)
    Q_PROPERTY(QString storageErrorExplanation READ storageErrorExplanation CONSTANT)

    // Update card.
    Q_PROPERTY(QString updateAvailable READ updateAvailable CONSTANT)
    Q_PROPERTY(QString updateAction READ updateAction CONSTANT)
    Q_PROPERTY(QString installAction READ installAction CONSTANT)
    Q_PROPERTY(QString updateMandatory READ updateMandatory CONSTANT)
    Q_PROPERTY(QString updateDownloading READ updateDownloading CONSTANT)
    Q_PROPERTY(QString updateInstalling READ updateInstalling CONSTANT)
    Q_PROPERTY(QString updateFailed READ updateFailed CONSTANT)

    // Failures of the account operations, shown under a field or in a snack bar.
    Q_PROPERTY(QString invalidAccountNumber READ invalidAccountNumber CONSTANT)
    Q_PROPERTY(QString codeExpired READ codeExpired CONSTANT)
    Q_PROPERTY(QString tooManyAttempts READ tooManyAttempts CONSTANT)
    Q_PROPERTY(QString redeemInvalidCode READ redeemInvalidCode CONSTANT)
    Q_PROPERTY(QString redeemAlreadyUsed READ redeemAlreadyUsed CONSTANT)
    Q_PROPERTY(QString accountDisabled READ accountDisabled CONSTANT)
    Q_PROPERTY(QString freePlanUnavailable READ freePlanUnavailable CONSTANT)
    Q_PROPERTY(QString freePlanStartFailed READ freePlanStartFailed CONSTANT)

    // Onboarding: welcome, number reveal, number login and recovery screens. "Copied", the
    // Telegram channel and the e-mail and code texts are shared with the account screens.
    Q_PROPERTY(QString welcomeTagline READ welcomeTagline CONSTANT)
    Q_PROPERTY(QString createAccount READ createAccount CONSTANT)
    Q_PROPERTY(QString haveAccount READ haveAccount CONSTANT)
    Q_PROPERTY(QString telegramChannel READ telegramChannel CONSTANT)
    Q_PROPERTY(QString couldNotOpenChannel READ couldNotOpenChannel CONSTANT)
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)
    Q_PROPERTY(QString copyAction READ copyAction CONSTANT)
    Q_PROPERTY(QString copied READ copied CONSTANT)
    Q_PROPERTY(QString revealQrName READ revealQrName CONSTANT)
    Q_PROPERTY(QString revealOnlyKey READ revealOnlyKey CONSTANT)
    Q_PROPERTY(QString revealRecoveryHint READ revealRecoveryHint CONSTANT)
    Q_PROPERTY(QString savedIt READ savedIt CONSTANT)
    Q_PROPERTY(QString loginTitle READ loginTitle CONSTANT)
    Q_PROPERTY(QString loginIntro READ loginIntro CONSTANT)
    Q_PROPERTY(QString accountNumberLabel READ accountNumberLabel CONSTANT)
    Q_PROPERTY(QString accountNumberHint READ accountNumberHint CONSTANT)
    Q_PROPERTY(QString signIn READ signIn CONSTANT)
    Q_PROPERTY(QString lostNumber READ lostNumber CONSTANT)
    Q_PROPERTY(QString recoverTitle READ recoverTitle CONSTANT)
    Q_PROPERTY(QString recoverIntro READ recoverIntro CONSTANT)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString emailHint READ emailHint CONSTANT)
    Q_PROPERTY(QString continueAction READ continueAction CONSTANT)
    Q_PROPERTY(QString invalidEmail READ invalidEmail CONSTANT)
    Q_PROPERTY(QString checkEmailTitle READ checkEmailTitle CONSTANT)
    Q_PROPERTY(QString codeHint READ codeHint CONSTANT)
    Q_PROPERTY(QString verifyAction READ verifyAction CONSTANT)
    Q_PROPERTY(QString resendCode READ resendCode CONSTANT)
    // Home screen, connect button and servers screen.
    Q_PROPERTY(QString statusDisconnected READ statusDisconnected CONSTANT)
    Q_PROPERTY(QString statusConnecting READ statusConnecting CONSTANT)
    Q_PROPERTY(QString statusVerifying READ statusVerifying CONSTANT)
    Q_PROPERTY(QString statusConnected READ statusConnected CONSTANT)
    Q_PROPERTY(QString statusNoInternet READ statusNoInternet CONSTANT)
    Q_PROPERTY(QString statusDisconnecting READ statusDisconnecting CONSTANT)
    Q_PROPERTY(QString statusError READ statusError CONSTANT)
    Q_PROPERTY(QString connectAction READ connectAction CONSTANT)
    Q_PROPERTY(QString disconnectAction READ disconnectAction CONSTANT)
    Q_PROPERTY(QString serverRow READ serverRow CONSTANT)
    Q_PROPERTY(QString automaticServer READ automaticServer CONSTANT)
    Q_PROPERTY(QString blockAds READ blockAds CONSTANT)
    Q_PROPERTY(QString reconnectToApply READ reconnectToApply CONSTANT)
    Q_PROPERTY(QString exitIpRow READ exitIpRow CONSTANT)
    Q_PROPERTY(QString noNodesAvailable READ noNodesAvailable CONSTANT)
    Q_PROPERTY(QString deviceLimitReached READ deviceLimitReached CONSTANT)
    Q_PROPERTY(QString manageDevices READ manageDevices CONSTANT)
    Q_PROPERTY(QString expiredTitle READ expiredTitle CONSTANT)
    Q_PROPERTY(QString expiredBody READ expiredBody CONSTANT)
    Q_PROPERTY(QString expiredTopUp READ expiredTopUp CONSTANT)
    Q_PROPERTY(QString expiredRedeemCode READ expiredRedeemCode CONSTANT)
    Q_PROPERTY(QString freePlanGet READ freePlanGet CONSTANT)
    Q_PROPERTY(QString freePlanRenew READ freePlanRenew CONSTANT)

public:
    // The canonical locale name ("en", "es") whose plural rules and date formats apply.
    const QString& localeName() const { return localeName_; }

    // Shared by every screen.
    virtual QString appTitle() const = 0;
    virtual QString genericError() const = 0;
    virtual QString retry() const = 0;
    virtual QString back() const = 0;
    virtual QString close() const = 0;
    virtual QString linkEmailTitle() const = 0;
    virtual QString devicesTitle() const = 0;

    // Dates as the screens show them, on the local calendar day: "yMMMd" (abbreviated
    // month) and "yMMMMd" (full month name).
    Q_INVOKABLE QString shortDate(const QDateTime& at) const;
    Q_INVOKABLE QString longDate(const QDateTime& at) const;

    // Main shell.
    virtual QString tabHome() const = 0;
    virtual QString tabServers() const = 0;
    virtual QString tabAccount() const = 0;

    // Splash screen.
    virtual QString storageErrorTitle() const = 0;
    virtual QString storageErrorExplanation() const = 0;

    // Update card.
    virtual QString updateAvailable() const = 0;
    virtual QString updateAction() const = 0;
    virtual QString installAction() const = 0;
    virtual QString updateMandatory() const = 0;
    // The offer of a build that is not mandatory; `version` may be empty.
    Q_INVOKABLE virtual QString updateReady(const QString& version) const = 0;
    virtual QString updateDownloading() const = 0;
    Q_INVOKABLE virtual QString updateDownloadingPercent(int percent) const = 0;
    virtual QString updateInstalling() const = 0;
    virtual QString updateFailed() const = 0;
    // `duration` is already written out ("59 s", "2 h"), the same in both languages.
    Q_INVOKABLE virtual QString updateTimeLeft(const QString& duration) const = 0;

    // Failures of the account operations. The wait texts differ between a request that
    // was refused for now and a code that may not be asked for again yet; a wrong code
    // below one attempt left asks for a new one.
    Q_INVOKABLE virtual QString waitAndRetry(int seconds) const = 0;
    Q_INVOKABLE virtual QString waitBeforeNewCode(int seconds) const = 0;
    virtual QString invalidAccountNumber() const = 0;
    Q_INVOKABLE virtual QString wrongCode(int attemptsLeft) const = 0;
    virtual QString codeExpired() const = 0;
    virtual QString tooManyAttempts() const = 0;
    virtual QString redeemInvalidCode() const = 0;
    virtual QString redeemAlreadyUsed() const = 0;
    virtual QString accountDisabled() const = 0;
    virtual QString freePlanUnavailable() const = 0;
    virtual QString freePlanStartFailed() const = 0;

    // Onboarding: welcome, number reveal, number login and recovery screens.
    // Welcome screen.
    virtual QString welcomeTagline() const = 0;
    virtual QString createAccount() const = 0;
    virtual QString haveAccount() const = 0;
    virtual QString telegramChannel() const = 0;
    virtual QString couldNotOpenChannel() const = 0;
    // Number reveal screen.
    virtual QString revealTitle() const = 0;
    virtual QString copyAction() const = 0;
    virtual QString copied() const = 0;
    virtual QString revealQrName() const = 0;
    virtual QString revealOnlyKey() const = 0;
    virtual QString revealRecoveryHint() const = 0;
    virtual QString savedIt() const = 0;
    // Number login screen.
    virtual QString loginTitle() const = 0;
    virtual QString loginIntro() const = 0;
    virtual QString accountNumberLabel() const = 0;
    virtual QString accountNumberHint() const = 0;
    virtual QString signIn() const = 0;
    virtual QString lostNumber() const = 0;
    // Recovery screens.
    virtual QString recoverTitle() const = 0;
    virtual QString recoverIntro() const = 0;
    virtual QString emailLabel() const = 0;
    virtual QString emailHint() const = 0;
    virtual QString continueAction() const = 0;
    virtual QString invalidEmail() const = 0;
    virtual QString checkEmailTitle() const = 0;
    // "If <address> is linked to an account, …"
    Q_INVOKABLE virtual QString codeSentIf(const QString& address) const = 0;
    virtual QString codeHint() const = 0;
    virtual QString verifyAction() const = 0;
    virtual QString resendCode() const = 0;
    Q_INVOKABLE virtual QString resendIn(int seconds) const = 0;
    // Home screen, connect button and servers screen. The wait of a throttled connection
    // is waitAndRetry.
    virtual QString statusDisconnected() const = 0;
    virtual QString statusConnecting() const = 0;
    virtual QString statusVerifying() const = 0;
    virtual QString statusConnected() const = 0;
    virtual QString statusNoInternet() const = 0;
    virtual QString statusDisconnecting() const = 0;
    virtual QString statusError() const = 0;
    virtual QString connectAction() const = 0;
    virtual QString disconnectAction() const = 0;
    virtual QString serverRow() const = 0;
    virtual QString automaticServer() const = 0;
    virtual QString blockAds() const = 0;
    virtual QString reconnectToApply() const = 0;
    virtual QString exitIpRow() const = 0;
    virtual QString noNodesAvailable() const = 0;
    virtual QString deviceLimitReached() const = 0;
    virtual QString manageDevices() const = 0;
    virtual QString expiredTitle() const = 0;
    virtual QString expiredBody() const = 0;
    virtual QString expiredTopUp() const = 0;
    virtual QString expiredRedeemCode() const = 0;
    virtual QString freePlanGet() const = 0;
    virtual QString freePlanRenew() const = 0;
    // An exhausted free plan; `date` is already formatted ("yMMMd").
    Q_INVOKABLE virtual QString freePlanComeBack(const QString& date) const = 0;

    // A counted text by this language's plural rules: `one` for the singular, `other` for
    // every other count, `zero` for 0 where the screen has a text of its own. "%1" in a
    // form stands for the count. Screens add their counted texts through it in one line.
    QString plural(qint64 count, QStringView one, QStringView other,
                   std::optional<QStringView> zero = std::nullopt) const {
        return plurals_.select(count, one, other, zero);
    }

protected:
    explicit AppLocalizations(QString localeName, QObject* parent = nullptr);

private:
    QString localeName_;
    PluralText plurals_;
    DateSkeletonFormat dates_;
};
