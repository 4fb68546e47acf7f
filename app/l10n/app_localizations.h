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
    Q_PROPERTY(QString noConnection READ noConnection CONSTANT)
    Q_PROPERTY(QString retry READ retry CONSTANT)
    // What a screen reader says of a spinner.
    Q_PROPERTY(QString loading READ loading CONSTANT)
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
    Q_PROPERTY(QString tunnelProgramMissing READ tunnelProgramMissing CONSTANT)
    Q_PROPERTY(QString tunnelConfigRefused READ tunnelConfigRefused CONSTANT)
    Q_PROPERTY(QString tunnelStoppedUnexpectedly READ tunnelStoppedUnexpectedly CONSTANT)
    Q_PROPERTY(QString serviceFailureDetail READ serviceFailureDetail CONSTANT)
    Q_PROPERTY(QString manageDevices READ manageDevices CONSTANT)
    Q_PROPERTY(QString expiredTitle READ expiredTitle CONSTANT)
    Q_PROPERTY(QString expiredBody READ expiredBody CONSTANT)
    Q_PROPERTY(QString expiredTopUp READ expiredTopUp CONSTANT)
    Q_PROPERTY(QString expiredRedeemCode READ expiredRedeemCode CONSTANT)
    Q_PROPERTY(QString freePlanGet READ freePlanGet CONSTANT)
    Q_PROPERTY(QString freePlanRenew READ freePlanRenew CONSTANT)
    // Account screen.
    Q_PROPERTY(QString accountNumberCaption READ accountNumberCaption CONSTANT)
    Q_PROPERTY(QString showNumber READ showNumber CONSTANT)
    Q_PROPERTY(QString hideNumber READ hideNumber CONSTANT)
    Q_PROPERTY(QString copyNumber READ copyNumber CONSTANT)
    Q_PROPERTY(QString showQr READ showQr CONSTANT)
    Q_PROPERTY(QString qrTitle READ qrTitle CONSTANT)
    Q_PROPERTY(QString qrHint READ qrHint CONSTANT)
    Q_PROPERTY(QString numberMissing READ numberMissing CONSTANT)
    Q_PROPERTY(QString recoverByEmail READ recoverByEmail CONSTANT)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT)
    Q_PROPERTY(QString statusActive READ statusActive CONSTANT)
    Q_PROPERTY(QString statusExpired READ statusExpired CONSTANT)
    Q_PROPERTY(QString statusInactive READ statusInactive CONSTANT)
    Q_PROPERTY(QString expiredToday READ expiredToday CONSTANT)
    Q_PROPERTY(QString freePlanTitle READ freePlanTitle CONSTANT)
    Q_PROPERTY(QString freePlanPeriodOver READ freePlanPeriodOver CONSTANT)
    Q_PROPERTY(QString renew READ renew CONSTANT)
    Q_PROPERTY(QString topUp READ topUp CONSTANT)
    Q_PROPERTY(QString redeemCode READ redeemCode CONSTANT)
    Q_PROPERTY(QString telegramOffer READ telegramOffer CONSTANT)
    Q_PROPERTY(QString couldNotOpenBrowser READ couldNotOpenBrowser CONSTANT)
    Q_PROPERTY(QString aboutHeading READ aboutHeading CONSTANT)
    Q_PROPERTY(QString telegramChannelSubtitle READ telegramChannelSubtitle CONSTANT)
    Q_PROPERTY(QString website READ website CONSTANT)
    Q_PROPERTY(QString privacyPolicy READ privacyPolicy CONSTANT)
    Q_PROPERTY(QString termsOfService READ termsOfService CONSTANT)
    Q_PROPERTY(QString couldNotOpenLink READ couldNotOpenLink CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    Q_PROPERTY(QString copyDiagnostics READ copyDiagnostics CONSTANT)
    Q_PROPERTY(QString diagnosticsCopied READ diagnosticsCopied CONSTANT)
    Q_PROPERTY(QString signOut READ signOut CONSTANT)
    Q_PROPERTY(QString deleteAccount READ deleteAccount CONSTANT)

    // Account settings and actions.
    Q_PROPERTY(QString recoveryLinked READ recoveryLinked CONSTANT)
    Q_PROPERTY(QString recoveryOptions READ recoveryOptions CONSTANT)
    Q_PROPERTY(QString changeEmail READ changeEmail CONSTANT)
    Q_PROPERTY(QString removeEmail READ removeEmail CONSTANT)
    Q_PROPERTY(QString noRecoveryEmail READ noRecoveryEmail CONSTANT)
    Q_PROPERTY(QString languageLabel READ languageLabel CONSTANT)
    Q_PROPERTY(QString launchAtLogin READ launchAtLogin CONSTANT)
    Q_PROPERTY(QString connectAtStart READ connectAtStart CONSTANT)
    Q_PROPERTY(QString systemDefault READ systemDefault CONSTANT)
    Q_PROPERTY(QString cancel READ cancel CONSTANT)
    Q_PROPERTY(QString unlinkTitle READ unlinkTitle CONSTANT)
    Q_PROPERTY(QString unlinkMessage READ unlinkMessage CONSTANT)
    Q_PROPERTY(QString signOutTitle READ signOutTitle CONSTANT)
    Q_PROPERTY(QString signOutMessage READ signOutMessage CONSTANT)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    Q_PROPERTY(QString deleteForever READ deleteForever CONSTANT)

    // Link email screen.
    Q_PROPERTY(QString linkEmailIntro READ linkEmailIntro CONSTANT)
    Q_PROPERTY(QString emailLinked READ emailLinked CONSTANT)

    // Devices screen.
    Q_PROPERTY(QString noDevicesYet READ noDevicesYet CONSTANT)
    Q_PROPERTY(QString thisDeviceNotListed READ thisDeviceNotListed CONSTANT)
    Q_PROPERTY(QString thisDevicePill READ thisDevicePill CONSTANT)
    Q_PROPERTY(QString removeDevice READ removeDevice CONSTANT)
    Q_PROPERTY(QString removeDeviceTitle READ removeDeviceTitle CONSTANT)
    Q_PROPERTY(QString removeThisDeviceMessage READ removeThisDeviceMessage CONSTANT)

    // Redeem sheet.
    Q_PROPERTY(QString redeemTitle READ redeemTitle CONSTANT)
    Q_PROPERTY(QString redeemHint READ redeemHint CONSTANT)
    Q_PROPERTY(QString redeemAction READ redeemAction CONSTANT)

    // Free plan sheet.
    Q_PROPERTY(QString freePlanConfirmed READ freePlanConfirmed CONSTANT)
    Q_PROPERTY(QString freePlanTimedOut READ freePlanTimedOut CONSTANT)
    Q_PROPERTY(QString freePlanWaitingTitle READ freePlanWaitingTitle CONSTANT)
    Q_PROPERTY(QString freePlanWaitingBody READ freePlanWaitingBody CONSTANT)

    // Tray icon and desktop notifications.
    Q_PROPERTY(QString trayConnect READ trayConnect CONSTANT)
    Q_PROPERTY(QString trayDisconnect READ trayDisconnect CONSTANT)
    Q_PROPERTY(QString trayShowWindow READ trayShowWindow CONSTANT)
    Q_PROPERTY(QString trayQuit READ trayQuit CONSTANT)
    Q_PROPERTY(QString keptInTrayTitle READ keptInTrayTitle CONSTANT)
    Q_PROPERTY(QString keptInTrayBody READ keptInTrayBody CONSTANT)

public:
    // The canonical locale name ("en", "es") whose plural rules and date formats apply.
    const QString& localeName() const { return localeName_; }

    // Shared by every screen.
    virtual QString appTitle() const = 0;
    virtual QString genericError() const = 0;
    virtual QString noConnection() const = 0;
    virtual QString retry() const = 0;
    virtual QString loading() const = 0;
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
    virtual QString tunnelProgramMissing() const = 0;
    virtual QString tunnelConfigRefused() const = 0;
    virtual QString tunnelStoppedUnexpectedly() const = 0;
    virtual QString serviceFailureDetail() const = 0;
    Q_INVOKABLE virtual QString serviceNotRunningTerminal(const QString& command) const = 0;
    Q_INVOKABLE virtual QString serviceNotRunningElevated(const QString& command) const = 0;
    virtual QString manageDevices() const = 0;
    virtual QString expiredTitle() const = 0;
    virtual QString expiredBody() const = 0;
    virtual QString expiredTopUp() const = 0;
    virtual QString expiredRedeemCode() const = 0;
    virtual QString freePlanGet() const = 0;
    virtual QString freePlanRenew() const = 0;
    // An exhausted free plan; `date` is already formatted ("yMMMd").
    Q_INVOKABLE virtual QString freePlanComeBack(const QString& date) const = 0;
    // Account screen.
    virtual QString accountNumberCaption() const = 0;
    // Names of the number card's icon buttons.
    virtual QString showNumber() const = 0;
    virtual QString hideNumber() const = 0;
    virtual QString copyNumber() const = 0;
    virtual QString showQr() const = 0;
    virtual QString qrTitle() const = 0;
    virtual QString qrHint() const = 0;
    virtual QString numberMissing() const = 0;
    virtual QString recoverByEmail() const = 0;
    virtual QString statusLabel() const = 0;
    virtual QString statusActive() const = 0;
    virtual QString statusExpired() const = 0;
    virtual QString statusInactive() const = 0;
    // `date` is already written out.
    Q_INVOKABLE virtual QString activeUntil(const QString& date) const = 0;
    virtual QString expiredToday() const = 0;
    Q_INVOKABLE virtual QString expiredSince(const QString& date) const = 0;
    Q_INVOKABLE virtual QString daysLeft(int days) const = 0;
    virtual QString freePlanTitle() const = 0;
    virtual QString freePlanPeriodOver() const = 0;
    Q_INVOKABLE virtual QString freePlanUsedUp(const QString& date) const = 0;
    Q_INVOKABLE virtual QString freePlanUsage(const QString& used, const QString& limit,
                                              const QString& date) const = 0;
    virtual QString renew() const = 0;
    virtual QString topUp() const = 0;
    virtual QString redeemCode() const = 0;
    virtual QString telegramOffer() const = 0;
    virtual QString couldNotOpenBrowser() const = 0;
    virtual QString aboutHeading() const = 0;
    virtual QString telegramChannelSubtitle() const = 0;
    virtual QString website() const = 0;
    virtual QString privacyPolicy() const = 0;
    virtual QString termsOfService() const = 0;
    virtual QString couldNotOpenLink() const = 0;
    virtual QString versionLabel() const = 0;
    virtual QString copyDiagnostics() const = 0;
    virtual QString diagnosticsCopied() const = 0;
    virtual QString signOut() const = 0;
    virtual QString deleteAccount() const = 0;

    // Account settings and actions.
    virtual QString recoveryLinked() const = 0;
    // Name of the recovery row's menu button.
    virtual QString recoveryOptions() const = 0;
    virtual QString changeEmail() const = 0;
    virtual QString removeEmail() const = 0;
    virtual QString noRecoveryEmail() const = 0;
    // Also the devices screen's limit line.
    Q_INVOKABLE virtual QString devicesInUse(int count, int limit) const = 0;
    virtual QString languageLabel() const = 0;
    virtual QString launchAtLogin() const = 0;
    virtual QString connectAtStart() const = 0;
    virtual QString systemDefault() const = 0;
    virtual QString cancel() const = 0;
    virtual QString unlinkTitle() const = 0;
    virtual QString unlinkMessage() const = 0;
    virtual QString signOutTitle() const = 0;
    virtual QString signOutMessage() const = 0;
    virtual QString deleteTitle() const = 0;
    virtual QString deleteMessage() const = 0;
    virtual QString deleteForever() const = 0;

    // Link email screen.
    virtual QString linkEmailIntro() const = 0;
    Q_INVOKABLE virtual QString codeSentTo(const QString& address) const = 0;
    // The e-mail field's label and a sample address as its hint.
    virtual QString emailLinked() const = 0;

    // Devices screen.
    virtual QString noDevicesYet() const = 0;
    virtual QString thisDeviceNotListed() const = 0;
    virtual QString thisDevicePill() const = 0;
    // Both dates are already written out.
    Q_INVOKABLE virtual QString deviceDates(const QString& created, const QString& seen) const = 0;
    virtual QString removeDevice() const = 0;
    virtual QString removeDeviceTitle() const = 0;
    virtual QString removeThisDeviceMessage() const = 0;
    Q_INVOKABLE virtual QString removeOtherDeviceMessage(const QString& name) const = 0;

    // Redeem sheet.
    virtual QString redeemTitle() const = 0;
    virtual QString redeemHint() const = 0;
    virtual QString redeemAction() const = 0;
    Q_INVOKABLE virtual QString monthsAdded(int months) const = 0;

    // Free plan sheet.
    virtual QString freePlanConfirmed() const = 0;
    virtual QString freePlanTimedOut() const = 0;
    virtual QString freePlanWaitingTitle() const = 0;
    virtual QString freePlanWaitingBody() const = 0;

    // Tray icon and desktop notifications. The menu's first line is the stage's name of the
    // status pill; a notification's title is the stage's name or the update card's title.
    virtual QString trayConnect() const = 0;
    virtual QString trayDisconnect() const = 0;
    virtual QString trayShowWindow() const = 0;
    virtual QString trayQuit() const = 0;
    // `status` is the stage's name.
    Q_INVOKABLE virtual QString trayToolTip(const QString& status) const = 0;
    // The window was closed while the tunnel is up: the app goes on in the tray.
    virtual QString keptInTrayTitle() const = 0;
    virtual QString keptInTrayBody() const = 0;
    // The tunnel became connected; `address` is the exit IP.
    Q_INVOKABLE virtual QString connectedNotice(const QString& address) const = 0;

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
