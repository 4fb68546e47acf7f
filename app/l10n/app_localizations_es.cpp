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
