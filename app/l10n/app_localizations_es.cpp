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

// Onboarding: welcome, number reveal, number login and recovery screens.

QString AppLocalizationsEs::welcomeTagline() const {
    return QStringLiteral("Conéctate. Simple y seguro.");
}

QString AppLocalizationsEs::createAccount() const {
    return QStringLiteral("Crear cuenta nueva");
}

QString AppLocalizationsEs::haveAccount() const {
    return QStringLiteral("Ya tengo cuenta");
}

QString AppLocalizationsEs::telegramChannel() const {
    return QStringLiteral("Canal de Telegram");
}

QString AppLocalizationsEs::couldNotOpenChannel() const {
    return QStringLiteral("No se pudo abrir el canal.");
}

QString AppLocalizationsEs::revealTitle() const {
    return QStringLiteral("Tu número de cuenta");
}

QString AppLocalizationsEs::copyAction() const {
    return QStringLiteral("Copiar");
}

QString AppLocalizationsEs::copied() const {
    return QStringLiteral("Copiado");
}

QString AppLocalizationsEs::revealQrName() const {
    return QStringLiteral("Código QR de tu número de cuenta");
}

QString AppLocalizationsEs::revealOnlyKey() const {
    return QStringLiteral(
        "Es tu única llave — no pedimos nombre ni correo, así que no hay quien te lo recuerde. "
        "Guárdalo en un lugar seguro.");
}

QString AppLocalizationsEs::revealRecoveryHint() const {
    return QStringLiteral(
        "Puedes agregar un correo de recuperación en Cuenta, si quieres una red de seguridad.");
}

QString AppLocalizationsEs::savedIt() const {
    return QStringLiteral("Ya lo guardé");
}

QString AppLocalizationsEs::loginTitle() const {
    return QStringLiteral("Ingresa tu número de cuenta");
}

QString AppLocalizationsEs::loginIntro() const {
    return QStringLiteral("El número de 16 dígitos que la app generó al crear tu cuenta.");
}

QString AppLocalizationsEs::accountNumberLabel() const {
    return QStringLiteral("Número de cuenta");
}

QString AppLocalizationsEs::accountNumberHint() const {
    return QStringLiteral("0000 0000 0000 0000");
}

QString AppLocalizationsEs::signIn() const {
    return QStringLiteral("Entrar");
}

QString AppLocalizationsEs::lostNumber() const {
    return QStringLiteral("¿Perdiste tu número?");
}

QString AppLocalizationsEs::recoverTitle() const {
    return QStringLiteral("Recupera tu número");
}

QString AppLocalizationsEs::recoverIntro() const {
    return QStringLiteral(
        "Si vinculaste un correo de recuperación, te enviaremos un código para devolverte tu "
        "número de cuenta.");
}

QString AppLocalizationsEs::emailLabel() const {
    return QStringLiteral("Correo");
}

QString AppLocalizationsEs::emailHint() const {
    return QStringLiteral("tu@ejemplo.com");
}

QString AppLocalizationsEs::continueAction() const {
    return QStringLiteral("Continuar");
}

QString AppLocalizationsEs::invalidEmail() const {
    return QStringLiteral("Correo no válido");
}

QString AppLocalizationsEs::checkEmailTitle() const {
    return QStringLiteral("Revisa tu correo");
}

QString AppLocalizationsEs::codeSentIf(const QString& address) const {
    return QStringLiteral("Si ") + address +
           QStringLiteral(" está vinculado a una cuenta, le enviamos un código de 6 dígitos.");
}

QString AppLocalizationsEs::codeHint() const {
    return QStringLiteral("Código de 6 dígitos");
}

QString AppLocalizationsEs::verifyAction() const {
    return QStringLiteral("Verificar");
}

QString AppLocalizationsEs::resendCode() const {
    return QStringLiteral("Reenviar código");
}

QString AppLocalizationsEs::resendIn(int seconds) const {
    return QStringLiteral("Reenviar en ") + QString::number(seconds) + QStringLiteral(" s");
}

// Home screen, connect button and servers screen.

QString AppLocalizationsEs::statusDisconnected() const {
    return QStringLiteral("Desconectado");
}

QString AppLocalizationsEs::statusConnecting() const {
    return QStringLiteral("Conectando…");
}

QString AppLocalizationsEs::statusVerifying() const {
    return QStringLiteral("Verificando conexión…");
}

QString AppLocalizationsEs::statusConnected() const {
    return QStringLiteral("Conectado");
}

QString AppLocalizationsEs::statusNoInternet() const {
    return QStringLiteral("Conectado — sin internet");
}

QString AppLocalizationsEs::statusDisconnecting() const {
    return QStringLiteral("Desconectando…");
}

QString AppLocalizationsEs::statusError() const {
    return QStringLiteral("Error de conexión");
}

QString AppLocalizationsEs::connectAction() const {
    return QStringLiteral("conectar");
}

QString AppLocalizationsEs::disconnectAction() const {
    return QStringLiteral("desconectar");
}

QString AppLocalizationsEs::serverRow() const {
    return QStringLiteral("Servidor");
}

QString AppLocalizationsEs::automaticServer() const {
    return QStringLiteral("Automático");
}

QString AppLocalizationsEs::blockAds() const {
    return QStringLiteral("Bloquear anuncios");
}

QString AppLocalizationsEs::reconnectToApply() const {
    return QStringLiteral("Reconéctate para aplicar el cambio.");
}

QString AppLocalizationsEs::exitIpRow() const {
    return QStringLiteral("IP de salida");
}

QString AppLocalizationsEs::noNodesAvailable() const {
    return QStringLiteral(
        "No hay servidores disponibles en este momento. Inténtalo de nuevo en un rato.");
}

QString AppLocalizationsEs::deviceLimitReached() const {
    return QStringLiteral(
        "Tu cuenta alcanzó el límite de dispositivos. Libera uno para conectarte desde aquí.");
}

QString AppLocalizationsEs::manageDevices() const {
    return QStringLiteral("Gestionar dispositivos");
}

QString AppLocalizationsEs::expiredTitle() const {
    return QStringLiteral("Tu cuenta no está activa");
}

QString AppLocalizationsEs::expiredBody() const {
    return QStringLiteral(
        "Recarga con tu número de cuenta o canjea un código prepagado para activar tu servicio.");
}

QString AppLocalizationsEs::expiredTopUp() const {
    return QStringLiteral("Recargar");
}

QString AppLocalizationsEs::expiredRedeemCode() const {
    return QStringLiteral("Canjear código");
}

QString AppLocalizationsEs::freePlanGet() const {
    return QStringLiteral("Consigue 1 GB gratis con Telegram");
}

QString AppLocalizationsEs::freePlanRenew() const {
    return QStringLiteral("Renovar el plan gratis con Telegram");
}

QString AppLocalizationsEs::freePlanComeBack(const QString& date) const {
    return QStringLiteral("Plan gratis agotado — vuelve el ") + date +
           QStringLiteral(" o añade tiempo.");
}
