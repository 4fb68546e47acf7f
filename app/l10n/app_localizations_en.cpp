#include "l10n/app_localizations_en.h"

AppLocalizationsEn::AppLocalizationsEn(QObject* parent)
    : AppLocalizations(QStringLiteral("en"), parent) {}

// Shared by every screen.

QString AppLocalizationsEn::appTitle() const {
    return QStringLiteral("Zemora VPN");
}

QString AppLocalizationsEn::genericError() const {
    return QStringLiteral("Something went wrong. Please try again.");
}

QString AppLocalizationsEn::retry() const {
    return QStringLiteral("Retry");
}

QString AppLocalizationsEn::back() const {
    return QStringLiteral("Back");
}

QString AppLocalizationsEn::close() const {
    return QStringLiteral("Close");
}

QString AppLocalizationsEn::linkEmailTitle() const {
    return QStringLiteral("Recovery email");
}

QString AppLocalizationsEn::devicesTitle() const {
    return QStringLiteral("Devices");
}

// Main shell.

QString AppLocalizationsEn::tabHome() const {
    return QStringLiteral("Home");
}

QString AppLocalizationsEn::tabServers() const {
    return QStringLiteral("Servers");
}

QString AppLocalizationsEn::tabAccount() const {
    return QStringLiteral("Account");
}

// Splash screen.

QString AppLocalizationsEn::storageErrorTitle() const {
    return QStringLiteral("Couldn't open the keystore");
}

QString AppLocalizationsEn::storageErrorExplanation() const {
    return QStringLiteral(
        "Your session is stored there, so the app can't go on. Unlock it and retry.");
}

// Update card.

QString AppLocalizationsEn::updateAvailable() const {
    return QStringLiteral("Update available");
}

QString AppLocalizationsEn::updateAction() const {
    return QStringLiteral("Update");
}

QString AppLocalizationsEn::installAction() const {
    return QStringLiteral("Install");
}

QString AppLocalizationsEn::updateMandatory() const {
    return QStringLiteral("This version is no longer supported. Update to keep connecting.");
}

QString AppLocalizationsEn::updateReady(const QString& version) const {
    return QStringLiteral("Version ") + version + QStringLiteral(" is ready to install.");
}

QString AppLocalizationsEn::updateDownloading() const {
    return QStringLiteral("Downloading…");
}

QString AppLocalizationsEn::updateDownloadingPercent(int percent) const {
    return QStringLiteral("Downloading… ") + QString::number(percent) + QStringLiteral("%");
}

QString AppLocalizationsEn::updateInstalling() const {
    return QStringLiteral("Installing…");
}

QString AppLocalizationsEn::updateFailed() const {
    return QStringLiteral("The update failed. Please try again.");
}

QString AppLocalizationsEn::updateTimeLeft(const QString& duration) const {
    return duration + QStringLiteral(" left");
}

// Failures of the account operations.

QString AppLocalizationsEn::waitAndRetry(int seconds) const {
    return QStringLiteral("Wait ") + QString::number(seconds) + QStringLiteral("s and try again.");
}

QString AppLocalizationsEn::waitBeforeNewCode(int seconds) const {
    return QStringLiteral("Wait ") + QString::number(seconds) +
           QStringLiteral("s before requesting another code.");
}

QString AppLocalizationsEn::invalidAccountNumber() const {
    return QStringLiteral("Invalid account number");
}

QString AppLocalizationsEn::wrongCode(int attemptsLeft) const {
    return attemptsLeft < 1
               ? QStringLiteral("Wrong code. Request a new one if the problem persists.")
               : plural(attemptsLeft, u"Wrong code. 1 attempt left.",
                        u"Wrong code. %1 attempts left.");
}

QString AppLocalizationsEn::codeExpired() const {
    return QStringLiteral("The code expired. Request a new one.");
}

QString AppLocalizationsEn::tooManyAttempts() const {
    return QStringLiteral("Too many attempts. Request a new code.");
}

QString AppLocalizationsEn::redeemInvalidCode() const {
    return QStringLiteral("Invalid code. Check it was typed correctly.");
}

QString AppLocalizationsEn::redeemAlreadyUsed() const {
    return QStringLiteral("This code was already redeemed.");
}

QString AppLocalizationsEn::accountDisabled() const {
    return QStringLiteral("Your account is disabled. Write to us.");
}

QString AppLocalizationsEn::freePlanUnavailable() const {
    return QStringLiteral("The free plan isn't available right now.");
}

QString AppLocalizationsEn::freePlanStartFailed() const {
    return QStringLiteral("Couldn't start the free plan. Try again.");
}

// Onboarding: welcome, number reveal, number login and recovery screens.

QString AppLocalizationsEn::welcomeTagline() const {
    return QStringLiteral("Connect. Simple and secure.");
}

QString AppLocalizationsEn::createAccount() const {
    return QStringLiteral("Create new account");
}

QString AppLocalizationsEn::haveAccount() const {
    return QStringLiteral("I already have an account");
}

QString AppLocalizationsEn::telegramChannel() const {
    return QStringLiteral("Telegram channel");
}

QString AppLocalizationsEn::couldNotOpenChannel() const {
    return QStringLiteral("Couldn't open the channel.");
}

QString AppLocalizationsEn::revealTitle() const {
    return QStringLiteral("Your account number");
}

QString AppLocalizationsEn::copyAction() const {
    return QStringLiteral("Copy");
}

QString AppLocalizationsEn::copied() const {
    return QStringLiteral("Copied");
}

QString AppLocalizationsEn::revealQrName() const {
    return QStringLiteral("QR code of your account number");
}

QString AppLocalizationsEn::revealOnlyKey() const {
    return QStringLiteral(
        "It's your only key — we ask for no name or email, so nobody can remind you of it. "
        "Keep it somewhere safe.");
}

QString AppLocalizationsEn::revealRecoveryHint() const {
    return QStringLiteral("You can add a recovery email under Account if you want a safety net.");
}

QString AppLocalizationsEn::savedIt() const {
    return QStringLiteral("I saved it");
}

QString AppLocalizationsEn::loginTitle() const {
    return QStringLiteral("Enter your account number");
}

QString AppLocalizationsEn::loginIntro() const {
    return QStringLiteral("The 16-digit number the app generated when your account was created.");
}

QString AppLocalizationsEn::accountNumberLabel() const {
    return QStringLiteral("Account number");
}

QString AppLocalizationsEn::accountNumberHint() const {
    return QStringLiteral("0000 0000 0000 0000");
}

QString AppLocalizationsEn::signIn() const {
    return QStringLiteral("Sign in");
}

QString AppLocalizationsEn::lostNumber() const {
    return QStringLiteral("Lost your number?");
}

QString AppLocalizationsEn::recoverTitle() const {
    return QStringLiteral("Recover your number");
}

QString AppLocalizationsEn::recoverIntro() const {
    return QStringLiteral(
        "If you linked a recovery email, we'll send you a code and give your account number "
        "back.");
}

QString AppLocalizationsEn::emailLabel() const {
    return QStringLiteral("Email");
}

QString AppLocalizationsEn::emailHint() const {
    return QStringLiteral("you@example.com");
}

QString AppLocalizationsEn::continueAction() const {
    return QStringLiteral("Continue");
}

QString AppLocalizationsEn::invalidEmail() const {
    return QStringLiteral("Invalid email");
}

QString AppLocalizationsEn::checkEmailTitle() const {
    return QStringLiteral("Check your email");
}

QString AppLocalizationsEn::codeSentIf(const QString& address) const {
    return QStringLiteral("If ") + address +
           QStringLiteral(" is linked to an account, we sent it a 6-digit code.");
}

QString AppLocalizationsEn::codeHint() const {
    return QStringLiteral("6-digit code");
}

QString AppLocalizationsEn::verifyAction() const {
    return QStringLiteral("Verify");
}

QString AppLocalizationsEn::resendCode() const {
    return QStringLiteral("Resend code");
}

QString AppLocalizationsEn::resendIn(int seconds) const {
    return QStringLiteral("Resend in ") + QString::number(seconds) + QStringLiteral("s");
}

// Home screen, connect button and servers screen.

QString AppLocalizationsEn::statusDisconnected() const {
    return QStringLiteral("Disconnected");
}

QString AppLocalizationsEn::statusConnecting() const {
    return QStringLiteral("Connecting…");
}

QString AppLocalizationsEn::statusVerifying() const {
    return QStringLiteral("Verifying connection…");
}

QString AppLocalizationsEn::statusConnected() const {
    return QStringLiteral("Connected");
}

QString AppLocalizationsEn::statusNoInternet() const {
    return QStringLiteral("Connected — no internet");
}

QString AppLocalizationsEn::statusDisconnecting() const {
    return QStringLiteral("Disconnecting…");
}

QString AppLocalizationsEn::statusError() const {
    return QStringLiteral("Connection error");
}

QString AppLocalizationsEn::connectAction() const {
    return QStringLiteral("connect");
}

QString AppLocalizationsEn::disconnectAction() const {
    return QStringLiteral("disconnect");
}

QString AppLocalizationsEn::serverRow() const {
    return QStringLiteral("Server");
}

QString AppLocalizationsEn::automaticServer() const {
    return QStringLiteral("Automatic");
}

QString AppLocalizationsEn::blockAds() const {
    return QStringLiteral("Block ads");
}

QString AppLocalizationsEn::reconnectToApply() const {
    return QStringLiteral("Reconnect to apply the change.");
}

QString AppLocalizationsEn::exitIpRow() const {
    return QStringLiteral("Exit IP");
}

QString AppLocalizationsEn::noNodesAvailable() const {
    return QStringLiteral("No servers are available right now. Please try again shortly.");
}

QString AppLocalizationsEn::deviceLimitReached() const {
    return QStringLiteral(
        "Your account reached its device limit. Free up a device to connect from here.");
}

QString AppLocalizationsEn::manageDevices() const {
    return QStringLiteral("Manage devices");
}

QString AppLocalizationsEn::expiredTitle() const {
    return QStringLiteral("Your account isn't active");
}

QString AppLocalizationsEn::expiredBody() const {
    return QStringLiteral(
        "Top up with your account number or redeem a prepaid code to activate your service.");
}

QString AppLocalizationsEn::expiredTopUp() const {
    return QStringLiteral("Top up");
}

QString AppLocalizationsEn::expiredRedeemCode() const {
    return QStringLiteral("Redeem code");
}

QString AppLocalizationsEn::freePlanGet() const {
    return QStringLiteral("Get 1 GB free with Telegram");
}

QString AppLocalizationsEn::freePlanRenew() const {
    return QStringLiteral("Renew the free plan with Telegram");
}

QString AppLocalizationsEn::freePlanComeBack(const QString& date) const {
    return QStringLiteral("Free plan used up — come back on ") + date +
           QStringLiteral(" or add time.");
}
