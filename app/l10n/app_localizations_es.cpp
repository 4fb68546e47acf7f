/*
 * Holds the Spanish wording of the VPN client's interface, from the splash screen and account
 * recovery to the tray. The constructor hands the language code to the base class; after that no
 * method here touches a field, so they can be called in any order. Messages without a parameter
 * return a fixed literal, while the others join the caller's value into the sentence. Dates,
 * names, versions and durations must arrive as finished text, because only whole numbers are
 * turned into text here. Sentences whose grammar changes with a count go through plural(), which
 * gets one complete sentence per form.
 */
#include "l10n/app_localizations_es.h"

// The language code is fixed here and names no region; the caller chooses only the parent.
AppLocalizationsEs::AppLocalizationsEs(QObject* parent)
    : AppLocalizations(QStringLiteral("es"), parent) {}

// Shared by every screen.

QString AppLocalizationsEs::appTitle() const {
    return QStringLiteral("Zemora VPN");
}

QString AppLocalizationsEs::genericError() const {
    return QStringLiteral("Algo salió mal. Inténtalo de nuevo.");
}

QString AppLocalizationsEs::noConnection() const {
    return QStringLiteral(
        "Sin conexión con los servidores de Zemora. Comprueba tu conexión a internet.");
}

QString AppLocalizationsEs::retry() const {
    return QStringLiteral("Reintentar");
}

QString AppLocalizationsEs::loading() const {
    return QStringLiteral("Cargando…");
}

QString AppLocalizationsEs::back() const {
    return QStringLiteral("Atrás");
}

QString AppLocalizationsEs::close() const {
    return QStringLiteral("Cerrar");
}

// The term "correo de recuperación" recurs in the reveal, recover, unlink and delete texts, so a
// new wording has to be carried through all of them.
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

// "Ahí" and "Desbloquéalo" point back to the key store named in storageErrorTitle(), so this text
// makes sense only when shown together with that title.
QString AppLocalizationsEs::storageErrorExplanation() const {
    // Adjacent literals are joined with nothing between them. The blank that ends a piece is what
    // keeps "y" and "reintenta" apart, and the other split messages rely on the same habit.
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

// The version is inserted as it comes: "2.1" gives "La versión 2.1 está lista para instalar." An
// empty version would leave two blanks in a row.
QString AppLocalizationsEs::updateReady(const QString& version) const {
    return QStringLiteral("La versión ") + version + QStringLiteral(" está lista para instalar.");
}

// The form without a figure, for a caller that has no percentage to pass to
// updateDownloadingPercent(). Both begin with the same word, so the label stays steady when a
// figure appears.
QString AppLocalizationsEs::updateDownloading() const {
    return QStringLiteral("Descargando…");
}

// Spanish writes a blank between the number and the sign.

QString AppLocalizationsEs::updateDownloadingPercent(int percent) const {
    // 42 gives "Descargando… 42 %". The value is not clamped, so keeping it between 0 and 100 is
    // up to the caller.
    return QStringLiteral("Descargando… ") + QString::number(percent) + QStringLiteral(" %");
}

QString AppLocalizationsEs::updateInstalling() const {
    return QStringLiteral("Instalando…");
}

QString AppLocalizationsEs::updateFailed() const {
    return QStringLiteral("No se pudo actualizar. Inténtalo de nuevo.");
}

// The duration has to bring its own unit, since none is added: "5 min" gives "Faltan 5 min".
QString AppLocalizationsEs::updateTimeLeft(const QString& duration) const {
    return QStringLiteral("Faltan ") + duration;
}

// Failures of the account operations.

QString AppLocalizationsEs::waitAndRetry(int seconds) const {
    // The symbol "s" is the same for one second and for many, so no plural form is needed: 1 gives
    // "Espera 1 s e inténtalo de nuevo." The conjunction is "e" and not "y" because the next word
    // starts with an i sound; it must change back if that word does.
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

// Counts below 1 are handled before plural() is called, so plural() only sees 1 or more. With 0
// left the user is told to ask for a new code, with 1 the singular sentence is used, and 3 gives
// "Te quedan 3 intentos."
QString AppLocalizationsEs::wrongCode(int attemptsLeft) const {
    // The singular sentence spells out its 1 and has no %1, so only the second form takes the
    // number.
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

// This is about a prepaid code, which the app cannot send again. It therefore asks the user to
// check the spelling, where codeExpired() and tooManyAttempts() tell them to request a new code.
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
    // Account screen.
}

QString AppLocalizationsEs::accountNumberCaption() const {
    return QStringLiteral("Número de cuenta");
}

QString AppLocalizationsEs::showNumber() const {
    return QStringLiteral("Mostrar número");
}

QString AppLocalizationsEs::hideNumber() const {
    return QStringLiteral("Ocultar número");
}

QString AppLocalizationsEs::copyNumber() const {
    return QStringLiteral("Copiar número");
}

QString AppLocalizationsEs::copied() const {
    return QStringLiteral("Copiado");
}

QString AppLocalizationsEs::revealQrName() const {
    return QStringLiteral("Código QR de tu número de cuenta");
}

// The warning rests on sign-up asking for neither name nor email. revealRecoveryHint() gives the
// one way round it, so the two texts must not contradict each other.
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

// The length is written into the sentence and not taken from any constant. It has to agree with
// the pattern in accountNumberHint().
QString AppLocalizationsEs::loginIntro() const {
    return QStringLiteral("El número de 16 dígitos que la app generó al crear tu cuenta.");
}

// Same words as accountNumberCaption(), but a separate method, so one can be reworded without
// changing the other.
QString AppLocalizationsEs::accountNumberLabel() const {
    return QStringLiteral("Número de cuenta");
}

// Four groups of four zeros show the 16 digits promised by loginIntro() and how they are grouped.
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

QString AppLocalizationsEs::showQr() const {
    return QStringLiteral("Ver QR");
}

QString AppLocalizationsEs::qrTitle() const {
    return QStringLiteral("Tu número como QR");
}

// The quoted words repeat the label from haveAccount() letter by letter. Nothing ties the two
// together, so renaming that label means editing this hint as well, or it will send users to a
// choice that no longer exists.
QString AppLocalizationsEs::qrHint() const {
    return QStringLiteral("Escanéalo desde otro dispositivo al elegir «Ya tengo cuenta».");
}

QString AppLocalizationsEs::numberMissing() const {
    return QStringLiteral("Este dispositivo no tiene guardado tu número de cuenta.");
}

QString AppLocalizationsEs::recoverByEmail() const {
    return QStringLiteral("Recuperarlo por correo");
}

QString AppLocalizationsEs::statusLabel() const {
    return QStringLiteral("Estado");
}

// The account states are feminine because they describe "la cuenta", even though the label
// "Estado" is masculine. The connection states further down are masculine, so the two sets cannot
// share words.
QString AppLocalizationsEs::statusActive() const {
    return QStringLiteral("Activa");
}

QString AppLocalizationsEs::statusExpired() const {
    return QStringLiteral("Expirada");
}

QString AppLocalizationsEs::statusInactive() const {
    return QStringLiteral("Inactiva");
}

// The date follows the article "el", so it must read well after it: "5 mar" gives "Activa hasta el
// 5 mar". A word such as "hoy" would not fit, and expiredToday() covers that case for the expiry
// texts.
QString AppLocalizationsEs::activeUntil(const QString& date) const {
    return QStringLiteral("Activa hasta el ") + date;
}

QString AppLocalizationsEs::expiredToday() const {
    return QStringLiteral("Expiró hoy");
}

QString AppLocalizationsEs::expiredSince(const QString& date) const {
    return QStringLiteral("Expirada desde el ") + date;
}

// The fourth argument is the text for zero. So 0 gives "Vence hoy", 1 gives "1 día restante" and
// 12 gives "12 días restantes".
QString AppLocalizationsEs::daysLeft(int days) const {
    return plural(days, u"%1 día restante", u"%1 días restantes", u"Vence hoy");
}

QString AppLocalizationsEs::freePlanTitle() const {
    return QStringLiteral("Plan gratis");
}

// Here the period has ended and the user may renew at once. In freePlanUsedUp() the data ran out
// first, so that text names the day from which renewing is possible.
QString AppLocalizationsEs::freePlanPeriodOver() const {
    return QStringLiteral("Período terminado · renueva cuando quieras");
}

QString AppLocalizationsEs::freePlanUsedUp(const QString& date) const {
    return QStringLiteral("Datos agotados · podrás renovar el ") + date;
}

// "300 MB", "1 GB" and "5 mar" give "300 MB de 1 GB · hasta el 5 mar". The amounts must carry
// their units. All three parameters have the same type, so swapped arguments compile and simply
// produce a wrong sentence.
QString AppLocalizationsEs::freePlanUsage(const QString& used, const QString& limit,
                                          const QString& date) const {
    return used + QStringLiteral(" de ") + limit + QStringLiteral(" · hasta el ") + date;
}

QString AppLocalizationsEs::renew() const {
    return QStringLiteral("Renovar");
}

QString AppLocalizationsEs::topUp() const {
    return QStringLiteral("Recargar");
}

QString AppLocalizationsEs::redeemCode() const {
    return QStringLiteral("Canjear código");
}

// The 1 GB is part of the text and does not follow the real size of the plan. If the offer
// changes, this literal and the one in freePlanGet() both need editing.
QString AppLocalizationsEs::telegramOffer() const {
    return QStringLiteral("Consigue 1 GB gratis con Telegram");
}

QString AppLocalizationsEs::couldNotOpenBrowser() const {
    return QStringLiteral("No se pudo abrir el navegador.");
}

QString AppLocalizationsEs::aboutHeading() const {
    return QStringLiteral("Acerca de");
}

QString AppLocalizationsEs::telegramChannelSubtitle() const {
    return QStringLiteral("Anuncios de versiones nuevas y avisos del servicio.");
}

QString AppLocalizationsEs::website() const {
    return QStringLiteral("Sitio web");
}

QString AppLocalizationsEs::privacyPolicy() const {
    return QStringLiteral("Política de privacidad");
}

QString AppLocalizationsEs::termsOfService() const {
    return QStringLiteral("Términos de servicio");
}

QString AppLocalizationsEs::couldNotOpenLink() const {
    return QStringLiteral("No se pudo abrir el enlace.");
}

QString AppLocalizationsEs::versionLabel() const {
    return QStringLiteral("Versión");
}

QString AppLocalizationsEs::copyDiagnostics() const {
    return QStringLiteral("Copiar diagnóstico");
}

QString AppLocalizationsEs::diagnosticsCopied() const {
    return QStringLiteral("Diagnóstico copiado. Pégalo en tu mensaje al soporte.");
}

QString AppLocalizationsEs::signOut() const {
    return QStringLiteral("Cerrar sesión");
}

QString AppLocalizationsEs::deleteAccount() const {
    return QStringLiteral("Eliminar cuenta");
}

// Account settings and actions.

QString AppLocalizationsEs::recoveryLinked() const {
    return QStringLiteral("Vinculado");
}

QString AppLocalizationsEs::recoveryOptions() const {
    return QStringLiteral("Opciones del correo de recuperación");
}

QString AppLocalizationsEs::changeEmail() const {
    return QStringLiteral("Cambiar");
}

QString AppLocalizationsEs::removeEmail() const {
    return QStringLiteral("Quitar");
}

QString AppLocalizationsEs::noRecoveryEmail() const {
    return QStringLiteral(
        "Sin correo de recuperación: si pierdes tu número, nadie —ni nosotros— puede devolvértelo");
}

// 2 and 5 give "2 de 5 en uso", a phrase that stays the same for any count. The count is not
// compared with the limit, so a count above it is shown as it is.
QString AppLocalizationsEs::devicesInUse(int count, int limit) const {
    return QString::number(count) + QStringLiteral(" de ") + QString::number(limit) +
           QStringLiteral(" en uso");
}

QString AppLocalizationsEs::languageLabel() const {
    return QStringLiteral("Idioma");
}

QString AppLocalizationsEs::launchAtLogin() const {
    return QStringLiteral("Abrir al iniciar sesión");
}

QString AppLocalizationsEs::connectAtStart() const {
    return QStringLiteral("Conectar al abrir la app");
}

QString AppLocalizationsEs::systemDefault() const {
    return QStringLiteral("Sistema");
}

QString AppLocalizationsEs::cancel() const {
    return QStringLiteral("Cancelar");
}

QString AppLocalizationsEs::unlinkTitle() const {
    return QStringLiteral("¿Quitar el correo de recuperación?");
}

// This tells the user what is erased on the service side, so it has to stay true to what unlinking
// really does. The same goes for the list in deleteMessage().
QString AppLocalizationsEs::unlinkMessage() const {
    return QStringLiteral(
        "También borramos nuestra copia cifrada de tu número: si lo pierdes, no habrá forma de "
        "recuperarlo.");
}

QString AppLocalizationsEs::signOutTitle() const {
    return QStringLiteral("¿Cerrar sesión?");
}

QString AppLocalizationsEs::signOutMessage() const {
    return QStringLiteral(
        "Este dispositivo olvidará tu número de cuenta. Asegúrate de tenerlo guardado: es la única "
        "forma de volver a entrar.");
}

QString AppLocalizationsEs::deleteTitle() const {
    return QStringLiteral("¿Eliminar tu cuenta?");
}

QString AppLocalizationsEs::deleteMessage() const {
    // The 30 days of the free plan are written out here, with the number ending one piece and
    // "días" starting the next. A change to the plan's length has to be repeated by hand.
    return QStringLiteral(
        "Se borra todo de inmediato: el número, el tiempo restante, el correo de recuperación y "
        "los contadores de uso. No se puede deshacer. Si tienes el plan gratis en curso, sus 30 "
        "días quedan atados a tu cuenta de Telegram: una cuenta nueva no podrá reclamarlo hasta "
        "que terminen.");
}

QString AppLocalizationsEs::deleteForever() const {
    return QStringLiteral("Eliminar para siempre");
}

// Link email screen.

QString AppLocalizationsEs::linkEmailIntro() const {
    // A statement about what is stored: a fingerprint of the email, not the address. It must
    // change along with the way addresses are kept.
    return QStringLiteral(
        "Si pierdes tu número, este correo podrá devolvértelo. Guardamos solo una huella del "
        "correo, nunca la dirección.");
}

// States outright that a code was sent, unlike codeSentIf(). The 6 digits also appear there and in
// codeHint(), so all three change together.
QString AppLocalizationsEs::codeSentTo(const QString& address) const {
    return QStringLiteral("Enviamos un código de 6 dígitos a ") + address + QStringLiteral(".");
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

// The sentence is conditional on purpose of meaning: it does not tell the person asking whether
// the address belongs to an account. Turning it into a plain "we sent a code" would claim
// something that may be untrue.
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

// Meant to be asked again with each new value of a countdown: 45 gives "Reenviar en 45 s". Zero
// has no wording of its own; resendCode() is the label without a wait.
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

// Keeps the word from statusConnected() and adds the missing internet, so it reads differently
// from statusError(), where the connection itself failed.
QString AppLocalizationsEs::statusNoInternet() const {
    return QStringLiteral("Conectado — sin internet");
}

QString AppLocalizationsEs::statusDisconnecting() const {
    return QStringLiteral("Desconectando…");
}

QString AppLocalizationsEs::statusError() const {
    return QStringLiteral("Error de conexión");
}

// Lower case, as is disconnectAction(). The tray entries trayConnect() and trayDisconnect() hold
// the same verbs with a capital, so the pairs are not interchangeable.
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

QString AppLocalizationsEs::tunnelProgramMissing() const {
    return QStringLiteral(
        "El servicio no encuentra el programa del túnel (sing-box). Ponlo junto al servicio y "
        "vuelve a conectarte.");
}

// Advises waiting or choosing another server, whereas tunnelStoppedUnexpectedly() advises
// connecting again. Keep the causes apart, because each message suggests a different next step.
QString AppLocalizationsEs::tunnelConfigRefused() const {
    return QStringLiteral(
        "El servicio rechazó la configuración de esta conexión. Inténtalo más tarde o elige otro "
        "servidor.");
}

QString AppLocalizationsEs::tunnelStoppedUnexpectedly() const {
    return QStringLiteral(
        "El túnel se detuvo inesperadamente. Vuelve a conectarte para reintentarlo.");
}

// Ends in a colon without a blank after it, so whatever joins the details to it has to supply the
// separator.
QString AppLocalizationsEs::serviceFailureDetail() const {
    return QStringLiteral("Detalles para el soporte:");
}

// The command comes last and no full stop follows it, so nothing after it can be mistaken for part
// of the command. The blank after the colon belongs to the literal.
QString AppLocalizationsEs::serviceNotRunningTerminal(const QString& command) const {
    return QStringLiteral(
               "El servicio de Zemora VPN no está en marcha. Instálalo una vez desde una "
               "terminal: ") +
           command;
}

// Differs from serviceNotRunningTerminal() only in where the command is to be run: a command
// prompt opened as administrator. The caller has to pick the one that suits the system.
QString AppLocalizationsEs::serviceNotRunningElevated(const QString& command) const {
    return QStringLiteral(
               "El servicio de Zemora VPN no está en marcha. Instálalo una vez desde un símbolo "
               "del sistema como administrador: ") +
           command;
}

QString AppLocalizationsEs::manageDevices() const {
    return QStringLiteral("Gestionar dispositivos");
}

// Says "not active" rather than "expired", which also fits an account that never had any time on
// it. expiredBody() matches this by speaking of activating the service.
QString AppLocalizationsEs::expiredTitle() const {
    return QStringLiteral("Tu cuenta no está activa");
}

QString AppLocalizationsEs::expiredBody() const {
    return QStringLiteral(
        "Recarga con tu número de cuenta o canjea un código prepagado para activar tu servicio.");
}

// Repeats topUp(), as expiredRedeemCode() repeats redeemCode(); editing one leaves its twin
// unchanged.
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

// The date stands in the middle of the sentence here: "5 mar" gives "Plan gratis agotado — vuelve
// el 5 mar o añade tiempo."
QString AppLocalizationsEs::freePlanComeBack(const QString& date) const {
    return QStringLiteral("Plan gratis agotado — vuelve el ") + date +
           QStringLiteral(" o añade tiempo.");
}

QString AppLocalizationsEs::emailLinked() const {
    return QStringLiteral("Correo de recuperación vinculado");
}

// Devices screen.

QString AppLocalizationsEs::noDevicesYet() const {
    return QStringLiteral("Aún no hay dispositivos registrados.");
}

QString AppLocalizationsEs::thisDeviceNotListed() const {
    return QStringLiteral(
        "Este dispositivo no está en la lista: no ocupa espacio. Elimina uno y se registrará en la "
        "próxima conexión.");
}

QString AppLocalizationsEs::thisDevicePill() const {
    return QStringLiteral("Este dispositivo");
}

// The creation date goes first and the last-seen date second: "1 feb" and "5 mar" give "Añadido 1
// feb · visto 5 mar". Both are plain strings, so the compiler will not notice a swap.
QString AppLocalizationsEs::deviceDates(const QString& created, const QString& seen) const {
    return QStringLiteral("Añadido ") + created + QStringLiteral(" · visto ") + seen;
}

QString AppLocalizationsEs::removeDevice() const {
    return QStringLiteral("Eliminar");
}

QString AppLocalizationsEs::removeDeviceTitle() const {
    return QStringLiteral("¿Eliminar este dispositivo?");
}

// For the device in use, removal is temporary, as it registers again on its next connection.
// removeOtherDeviceMessage() warns about lost access instead, so the caller must know which device
// it is asking about.
QString AppLocalizationsEs::removeThisDeviceMessage() const {
    return QStringLiteral(
        "Este dispositivo se desconectará y se registrará de nuevo la próxima vez que te "
        "conectes.");
}

// The guillemets are split between the two literals and enclose the name, which keeps a name of
// several words readable as one unit.
QString AppLocalizationsEs::removeOtherDeviceMessage(const QString& name) const {
    return QStringLiteral("«") + name +
           QStringLiteral("» perderá el acceso a la VPN. Podrás registrarlo de nuevo más tarde.");
}

// Redeem sheet.

QString AppLocalizationsEs::redeemTitle() const {
    return QStringLiteral("Canjear código prepagado");
}

QString AppLocalizationsEs::redeemHint() const {
    // Four groups of four joined by hyphens, while accountNumberHint() uses blanks and digits, so
    // the two kinds of input look different to the user.
    return QStringLiteral("XXXX-XXXX-XXXX-XXXX");
}

QString AppLocalizationsEs::redeemAction() const {
    return QStringLiteral("Canjear");
}

// Noun and participle both change with the number, hence two whole sentences: 1 gives "1 mes
// agregado a tu cuenta" and 3 gives "3 meses agregados a tu cuenta". Unlike daysLeft(), no text
// for zero is passed.
QString AppLocalizationsEs::monthsAdded(int months) const {
    return plural(months, u"%1 mes agregado a tu cuenta", u"%1 meses agregados a tu cuenta");
}

// Free plan sheet.

QString AppLocalizationsEs::freePlanConfirmed() const {
    return QStringLiteral("¡Plan gratis activo!");
}

// Worded as "not yet" and not as a failure, since the user may still finish in Telegram and come
// back.
QString AppLocalizationsEs::freePlanTimedOut() const {
    return QStringLiteral("El bot aún no confirma. Vuelve cuando termines en Telegram.");
}

QString AppLocalizationsEs::freePlanWaitingTitle() const {
    return QStringLiteral("Esperando al bot…");
}

// "Iniciar" refers to the button in the Telegram chat, so it follows Telegram's wording and not
// the app's own labels.
QString AppLocalizationsEs::freePlanWaitingBody() const {
    return QStringLiteral(
        "Toca Iniciar en el chat de Telegram. Cuando el bot confirme, esta pantalla se actualiza "
        "sola.");
}

// Tray icon and desktop notifications.

QString AppLocalizationsEs::trayConnect() const {
    return QStringLiteral("Conectar");
}

QString AppLocalizationsEs::trayDisconnect() const {
    return QStringLiteral("Desconectar");
}

QString AppLocalizationsEs::trayShowWindow() const {
    return QStringLiteral("Mostrar ventana");
}

QString AppLocalizationsEs::trayQuit() const {
    return QStringLiteral("Salir");
}

// Expects a status that is already translated, such as the result of statusConnected(). The app
// name is written out here and in several other messages instead of being taken from appTitle(),
// so a rename has to reach each of them.
QString AppLocalizationsEs::trayToolTip(const QString& status) const {
    return QStringLiteral("Zemora VPN: ") + status;
}

QString AppLocalizationsEs::keptInTrayTitle() const {
    return QStringLiteral("Zemora VPN sigue en marcha");
}

// Claims that the tunnel is active and takes no parameter to say otherwise, so it is only true if
// shown while a connection is up.
QString AppLocalizationsEs::keptInTrayBody() const {
    return QStringLiteral(
        "El túnel sigue activo. Abre la ventana o sal desde el icono de la bandeja.");
}

// The full stop directly after the address ends the sentence and is not part of the value.
QString AppLocalizationsEs::connectedNotice(const QString& address) const {
    return QStringLiteral("Tu IP de salida es ") + address + QStringLiteral(".");
}
