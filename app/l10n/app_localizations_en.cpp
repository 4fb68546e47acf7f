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
