#include "l10n/app_localizations_es.h"

AppLocalizationsEs::AppLocalizationsEs(QObject* parent)
    : AppLocalizations(QStringLiteral("es"), parent) {}

// Shared by every screen.

QString AppLocalizationsEs::appTitle() const {
    return QStringLiteral("Zemora VPN");
}

QString AppLocalizationsEs::genericError() const {
    return QStringLiteral("Algo salió mal. Inténtalo de nuevo.");
}

QString AppLocalizationsEs::retry() const {
    return QStringLiteral("Reintentar");
}

QString AppLocalizationsEs::back() const {
    return QStringLiteral("Atrás");
}

QString AppLocalizationsEs::close() const {
    return QStringLiteral("Cerrar");
}

QString AppLocalizationsEs::linkEmailTitle() const {
    return QStringLiteral("Correo de recuperación");
}

QString AppLocalizationsEs::devicesTitle() const {
    return QStringLiteral("Dispositivos");
}

// Main shell.

QString AppLocalizationsEs::tabHome() const {
    return QStringLiteral("Inicio");
}

QString AppLocalizationsEs::tabServers() const {
    return QStringLiteral("Servidores");
}

QString AppLocalizationsEs::tabAccount() const {
    return QStringLiteral("Cuenta");
}

// Splash screen.

QString AppLocalizationsEs::storageErrorTitle() const {
    return QStringLiteral("No se pudo abrir el almacén de claves");
}

QString AppLocalizationsEs::storageErrorExplanation() const {
    return QStringLiteral(
        "Tu sesión está guardada ahí, así que la app no puede continuar. Desbloquéalo y "
        "reintenta.");
}

// Update card.

QString AppLocalizationsEs::updateAvailable() const {
    return QStringLiteral("Actualización disponible");
}

QString AppLocalizationsEs::updateAction() const {
    return QStringLiteral("Actualizar");
}

QString AppLocalizationsEs::installAction() const {
    return QStringLiteral("Instalar");
}

QString AppLocalizationsEs::updateMandatory() const {
    return QStringLiteral(
        "Esta versión dejó de ser compatible. Actualiza para seguir conectándote.");
}

QString AppLocalizationsEs::updateReady(const QString& version) const {
    return QStringLiteral("La versión ") + version + QStringLiteral(" está lista para instalar.");
}

QString AppLocalizationsEs::updateDownloading() const {
    return QStringLiteral("Descargando…");
}

// Spanish writes a blank between the number and the sign.
QString AppLocalizationsEs::updateDownloadingPercent(int percent) const {
    return QStringLiteral("Descargando… ") + QString::number(percent) + QStringLiteral(" %");
}

QString AppLocalizationsEs::updateInstalling() const {
    return QStringLiteral("Instalando…");
}

QString AppLocalizationsEs::updateFailed() const {
    return QStringLiteral("No se pudo actualizar. Inténtalo de nuevo.");
}

QString AppLocalizationsEs::updateTimeLeft(const QString& duration) const {
    return QStringLiteral("Faltan ") + duration;
}

// Failures of the account operations.

QString AppLocalizationsEs::waitAndRetry(int seconds) const {
    return QStringLiteral("Espera ") + QString::number(seconds) +
           QStringLiteral(" s e inténtalo de nuevo.");
}

QString AppLocalizationsEs::waitBeforeNewCode(int seconds) const {
    return QStringLiteral("Espera ") + QString::number(seconds) +
           QStringLiteral(" s antes de pedir otro código.");
}

QString AppLocalizationsEs::invalidAccountNumber() const {
    return QStringLiteral("Número de cuenta no válido");
}

QString AppLocalizationsEs::wrongCode(int attemptsLeft) const {
    return attemptsLeft < 1
               ? QStringLiteral("Código incorrecto. Pide uno nuevo si el problema sigue.")
               : plural(attemptsLeft, u"Código incorrecto. Te queda 1 intento.",
                        u"Código incorrecto. Te quedan %1 intentos.");
}

QString AppLocalizationsEs::codeExpired() const {
    return QStringLiteral("El código expiró. Pide uno nuevo.");
}

QString AppLocalizationsEs::tooManyAttempts() const {
    return QStringLiteral("Demasiados intentos. Pide un código nuevo.");
}

QString AppLocalizationsEs::redeemInvalidCode() const {
    return QStringLiteral("Código no válido. Revisa que esté bien escrito.");
}

QString AppLocalizationsEs::redeemAlreadyUsed() const {
    return QStringLiteral("Este código ya fue canjeado.");
}

QString AppLocalizationsEs::accountDisabled() const {
    return QStringLiteral("Tu cuenta está deshabilitada. Escríbenos.");
}

QString AppLocalizationsEs::freePlanUnavailable() const {
    return QStringLiteral("El plan gratis no está disponible por ahora.");
}

QString AppLocalizationsEs::freePlanStartFailed() const {
    return QStringLiteral("No se pudo iniciar el plan gratis. Inténtalo de nuevo.");
}
