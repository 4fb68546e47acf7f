/*
 * Declares the English text set, a concrete AppLocalizations whose methods each return one
 * ready-to-show string. The type is registered with QML by name, but QML code can't create it; the
 * app builds the object, and QML is expected to read the texts through ActiveLocalizations.
 * Callers can work through the base class, so the screens need not know which language is in use.
 * With override on the text methods, a signature that drifts from the base stops the build instead
 * of quietly hiding the base version. The methods are const and the class adds no fields, so they
 * can be called in any order.
 */
#pragma once

#include <QtQml/qqmlregistration.h>

#include "l10n/app_localizations.h"

// The app's texts in English.
class AppLocalizationsEn : public AppLocalizations {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app; read the active text set from ActiveLocalizations")

public:
    // Being explicit, it keeps a bare QObject pointer from turning into a text set by accident.
    // The parent is passed on to the base class; with the null default no parent will delete the
    // object, so its creator has to see to that.
    explicit AppLocalizationsEn(QObject* parent = nullptr);

    // Shared by every screen.
    QString appTitle() const override;
    QString genericError() const override;
    QString noConnection() const override;
    QString retry() const override;
    QString loading() const override;
    QString back() const override;
    QString close() const override;
    QString linkEmailTitle() const override;
    QString devicesTitle() const override;

    // Main shell.
    QString tabHome() const override;
    QString tabServers() const override;
    QString tabAccount() const override;

    // Splash screen.
    QString storageErrorTitle() const override;
    QString storageErrorExplanation() const override;

    // Update card.
    QString updateAvailable() const override;
    QString updateAction() const override;
    QString installAction() const override;
    QString updateMandatory() const override;
    // Takes the version as text and shows it unchanged, so any prefix or build suffix the caller
    // leaves in will be visible to the user.
    QString updateReady(const QString& version) const override;
    QString updateDownloading() const override;
    // Expects a whole percentage, not a fraction: half of the download is 50, and 0.5 would be cut
    // to 0 on its way into the int.
    QString updateDownloadingPercent(int percent) const override;
    QString updateInstalling() const override;
    QString updateFailed() const override;
    // Needs a finished phrase with its unit, because this class has no method that turns a number
    // of seconds into one.
    QString updateTimeLeft(const QString& duration) const override;

    // Failures of the account operations.
    QString waitAndRetry(int seconds) const override;
    // Takes whole seconds, as do waitBeforeNewCode() and resendIn(). A delay held in milliseconds
    // must be divided first: 30000 passed as it is would ask the user to wait 30000s.
    QString waitBeforeNewCode(int seconds) const override;
    QString invalidAccountNumber() const override;
    // Takes the attempts that remain after the failed one, not those already used. Any value below
    // 1 is accepted and selects a text without a number.
    QString wrongCode(int attemptsLeft) const override;
    QString codeExpired() const override;
    QString tooManyAttempts() const override;
    QString redeemInvalidCode() const override;
    QString redeemAlreadyUsed() const override;
    QString accountDisabled() const override;
    QString freePlanUnavailable() const override;
    QString freePlanStartFailed() const override;

    // Onboarding: welcome, number reveal, number login and recovery screens.
    QString welcomeTagline() const override;
    QString createAccount() const override;
    QString haveAccount() const override;
    QString telegramChannel() const override;
    QString couldNotOpenChannel() const override;
    QString revealTitle() const override;
    QString copyAction() const override;
    QString copied() const override;
    QString revealQrName() const override;
    QString revealOnlyKey() const override;
    QString revealRecoveryHint() const override;
    QString savedIt() const override;
    QString loginTitle() const override;
    QString loginIntro() const override;
    QString accountNumberLabel() const override;
    QString accountNumberHint() const override;
    QString signIn() const override;
    QString lostNumber() const override;
    QString recoverTitle() const override;
    QString recoverIntro() const override;
    QString emailLabel() const override;
    QString emailHint() const override;
    QString continueAction() const override;
    QString invalidEmail() const override;
    QString checkEmailTitle() const override;
    // The address is the one the user typed in, echoed back so that a typing mistake can be
    // noticed. It's shown without any check that an account exists for it.
    QString codeSentIf(const QString& address) const override;
    QString codeHint() const override;
    QString verifyAction() const override;
    QString resendCode() const override;
    // The text holds the number it was given and doesn't count down by itself, so a running
    // countdown has to call this again for each new second.
    QString resendIn(int seconds) const override;
    // Home screen, connect button and servers screen.
    QString statusDisconnected() const override;
    QString statusConnecting() const override;
    QString statusVerifying() const override;
    QString statusConnected() const override;
    QString statusNoInternet() const override;
    QString statusDisconnecting() const override;
    QString statusError() const override;
    QString connectAction() const override;
    QString disconnectAction() const override;
    QString serverRow() const override;
    QString automaticServer() const override;
    QString blockAds() const override;
    QString reconnectToApply() const override;
    QString exitIpRow() const override;
    QString noNodesAvailable() const override;
    QString deviceLimitReached() const override;
    QString tunnelProgramMissing() const override;
    QString tunnelConfigRefused() const override;
    QString tunnelStoppedUnexpectedly() const override;
    QString serviceFailureDetail() const override;
    // Takes the full command line to show. Like serviceNotRunningElevated(), it only builds the
    // message and runs nothing.
    QString serviceNotRunningTerminal(const QString& command) const override;
    QString serviceNotRunningElevated(const QString& command) const override;
    QString manageDevices() const override;
    QString expiredTitle() const override;
    QString expiredBody() const override;
    QString expiredTopUp() const override;
    QString expiredRedeemCode() const override;
    QString freePlanGet() const override;
    QString freePlanRenew() const override;
    QString freePlanComeBack(const QString& date) const override;
    // Account screen.
    QString accountNumberCaption() const override;
    QString showNumber() const override;
    QString hideNumber() const override;
    QString copyNumber() const override;
    QString showQr() const override;
    QString qrTitle() const override;
    QString qrHint() const override;
    QString numberMissing() const override;
    QString recoverByEmail() const override;
    QString statusLabel() const override;
    QString statusActive() const override;
    QString statusExpired() const override;
    QString statusInactive() const override;
    // Dates are plain strings throughout this class, so the caller must format them for English
    // readers before passing them in. A date formatted for another language would end up in the
    // middle of an English sentence.
    QString activeUntil(const QString& date) const override;
    QString expiredToday() const override;
    QString expiredSince(const QString& date) const override;
    // Meant for an account that still has time, where 0 stands for the last day. Once the time has
    // run out, expiredToday() and expiredSince() are the texts to use.
    QString daysLeft(int days) const override;
    QString freePlanTitle() const override;
    QString freePlanPeriodOver() const override;
    QString freePlanUsedUp(const QString& date) const override;
    // All three parameters have the same type, so the compiler won't notice a mix-up. The order is
    // what was used, then the allowance, then the end date.
    QString freePlanUsage(const QString& used, const QString& limit,
                          const QString& date) const override;
    QString renew() const override;
    QString topUp() const override;
    QString redeemCode() const override;
    QString telegramOffer() const override;
    QString couldNotOpenBrowser() const override;
    QString aboutHeading() const override;
    QString telegramChannelSubtitle() const override;
    QString website() const override;
    QString privacyPolicy() const override;
    QString termsOfService() const override;
    QString couldNotOpenLink() const override;
    QString versionLabel() const override;
    QString copyDiagnostics() const override;
    QString diagnosticsCopied() const override;
    QString signOut() const override;
    QString deleteAccount() const override;

    // Account settings and actions.
    QString recoveryLinked() const override;
    QString recoveryOptions() const override;
    QString changeEmail() const override;
    QString removeEmail() const override;
    QString noRecoveryEmail() const override;
    // The devices registered come first and the allowance second. Both are ints, so swapping them
    // compiles and would show "5 of 2 in use" for two devices out of five.
    QString devicesInUse(int count, int limit) const override;
    QString languageLabel() const override;
    QString launchAtLogin() const override;
    QString connectAtStart() const override;
    QString systemDefault() const override;
    QString cancel() const override;
    QString unlinkTitle() const override;
    QString unlinkMessage() const override;
    QString signOutTitle() const override;
    QString signOutMessage() const override;
    QString deleteTitle() const override;
    QString deleteMessage() const override;
    QString deleteForever() const override;

    // Link email screen.
    QString linkEmailIntro() const override;
    QString codeSentTo(const QString& address) const override;
    QString emailLinked() const override;

    // Devices screen.
    QString noDevicesYet() const override;
    QString thisDeviceNotListed() const override;
    QString thisDevicePill() const override;
    // Takes the date of registration before that of last use. Swapped arguments would compile and
    // claim that a device was last seen before it was added.
    QString deviceDates(const QString& created, const QString& seen) const override;
    QString removeDevice() const override;
    QString removeDeviceTitle() const override;
    QString removeThisDeviceMessage() const override;
    // Takes the name of the device to be removed, which the user sees in the question. For the
    // current device removeThisDeviceMessage() applies, and it needs no name.
    QString removeOtherDeviceMessage(const QString& name) const override;

    // Redeem sheet.
    QString redeemTitle() const override;
    QString redeemHint() const override;
    QString redeemAction() const override;
    // Counts the months a redeemed code has just added, not the total left on the account. Only
    // singular and plural wording exist, so it's meant for 1 or more.
    QString monthsAdded(int months) const override;

    // Free plan sheet.
    QString freePlanConfirmed() const override;
    QString freePlanTimedOut() const override;
    QString freePlanWaitingTitle() const override;
    QString freePlanWaitingBody() const override;

    // Tray icon and desktop notifications.
    QString trayConnect() const override;
    QString trayDisconnect() const override;
    QString trayShowWindow() const override;
    QString trayQuit() const override;
    // Has to be asked for again whenever the connection status changes, since the returned string
    // is a finished copy with the old status in it.
    QString trayToolTip(const QString& status) const override;
    QString keptInTrayTitle() const override;
    QString keptInTrayBody() const override;
    // Takes the exit address as text and gives the body of the notice alone, so it should be
    // called once the address is known; an empty one would leave a gap before the period.
    QString connectedNotice(const QString& address) const override;
};
