#pragma once

#include <QtQml/qqmlregistration.h>

#include "l10n/app_localizations.h"

// The app's texts in English.
class AppLocalizationsEn : public AppLocalizations {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app; read the active text set from ActiveLocalizations")

public:
    explicit AppLocalizationsEn(QObject* parent = nullptr);

    // Shared by every screen.
    QString appTitle() const override;
    QString genericError() const override;
    QString retry() const override;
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
    QString updateReady(const QString& version) const override;
    QString updateDownloading() const override;
    QString updateDownloadingPercent(int percent) const override;
    QString updateInstalling() const override;
    QString updateFailed() const override;
    QString updateTimeLeft(const QString& duration) const override;

    // Failures of the account operations.
    QString waitAndRetry(int seconds) const override;
    QString waitBeforeNewCode(int seconds) const override;
    QString invalidAccountNumber() const override;
    QString wrongCode(int attemptsLeft) const override;
    QString codeExpired() const override;
    QString tooManyAttempts() const override;
    QString redeemInvalidCode() const override;
    QString redeemAlreadyUsed() const override;
    QString accountDisabled() const override;
    QString freePlanUnavailable() const override;
    QString freePlanStartFailed() const override;
};
