// What the connection screens decide, in both languages: the error block's texts, the status
// pill's texts and colours, the glow behind the home screen, the connect button's look in
// each stage and its breathing glow, the server label, the free plan offer of the expired
// view with its come-back date, and the servers screen's cards.

#include <QTest>
#include <QWindow>
#include <memory>

#include "components/color_role.h"
#include "components/connect_button_look.h"
#include "components/connect_button_model.h"
#include "components/status_pill_content.h"
#include "core/theme.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "screens/home_content.h"
#include "screens/servers_content.h"

// Qt Test stores each table cell by its meta-type, so enums and optionals used as column types are
// declared to Qt here. The macro has to stand outside every namespace, which is why these lines
// come before the anonymous one.
Q_DECLARE_METATYPE(VpnStage)
Q_DECLARE_METATYPE(ColorRole)
Q_DECLARE_METATYPE(ConnectButtonLook::Fill)
Q_DECLARE_METATYPE(ConnectViewContent::Tap)
Q_DECLARE_METATYPE(ExpiredViewContent::Offer)
Q_DECLARE_METATYPE(std::optional<MeFreePlan>)
Q_DECLARE_METATYPE(std::optional<ServerInfo>)

namespace {

// Only the exact string "es" gives the Spanish texts; any other value falls through to English, so
// a mistyped language cell would be tested against English without a warning. The caller owns the
// object and holds it in a local for as long as the content under test is built and compared.
std::unique_ptr<AppLocalizations> textsIn(const QString& language) {
    if (language == u"es") {
        return std::make_unique<AppLocalizationsEs>();
    }
    return std::make_unique<AppLocalizationsEn>();
}

// Builds on a default VpnUiState, so whatever a row doesn't name keeps its default. The
// designators must follow the order in which the fields are declared, so egressIp stands before
// error here although the parameters run the other way round.
VpnUiState inStage(VpnStage stage, std::optional<QString> error = std::nullopt,
                   std::optional<QString> egressIp = std::nullopt) {
    return VpnUiState{}.copyWith({.stage = stage, .egressIp = egressIp, .error = error});
}

// The arguments are read as Latin-1, so keep them to plain ASCII. The protocol list is the same
// for each server built here, so two servers from equal arguments don't differ in it.
ServerInfo server(const char* id, const char* country, const char* city) {
    return ServerInfo{.id = QString::fromLatin1(id),
                      .country = QString::fromLatin1(country),
                      .city = QString::fromLatin1(city),
                      .protocols = {QStringLiteral("vless")}};
}

const QString en = QStringLiteral("en");
const QString es = QStringLiteral("es");

}  // namespace

// Qt Test pairs slots by name: it runs X_data once to fill a table, then X once per row, where
// QFETCH reads the cells by column name. A renamed slot or column has to be renamed on both sides.
// The values in a row are streamed in the order in which the columns were added.
class ConnectionContentTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the other tests and their tables, so the zone is in place
    // before the first local date is worked out. POSIX counts hours west of Greenwich as positive,
    // hence 5 and not -5.
    void initTestCase() {
        // The come-back date is the local calendar day of the period's end.
        // Bogota's zone (UTC-5, no daylight saving) in the POSIX form, which Windows' C library
        // reads as well.
        qputenv("TZ", "COT5");
    }

    // The rows cover three kinds of error text: fixed codes matched as a whole, the "throttled:"
    // prefix with a number behind it, and everything else, which is passed on word for word. The
    // last two rows show that the block needs both the error stage and a text.
    void errorBlock_data() {
        QTest::addColumn<VpnUiState>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("manageDevices");

        // Fixes the stage to error, so that these rows differ only in the text and the language.
        const auto failed = [](const char* error) {
            return inStage(VpnStage::error, QString::fromUtf8(error));
        };
        QTest::newRow("no nodes") << failed("no_nodes_available") << en << true
                                  << "No servers are available right now. Please try again "
                                     "shortly."
                                  << false;
        QTest::newRow("no nodes, Spanish")
            << failed("no_nodes_available") << es << true
            << QStringLiteral(
                   "No hay servidores disponibles en este momento. Inténtalo de nuevo "
                   "en un rato.")
            << false;
        // The device limit is the one code in this table that also sets manageDevices.
        QTest::newRow("device limit")
            << failed("device_limit_reached") << en << true
            << "Your account reached its device limit. Free up a device to connect from here."
            << true;
        QTest::newRow("device limit, Spanish")
            << failed("device_limit_reached") << es << true
            << QStringLiteral(
                   "Tu cuenta alcanzó el límite de dispositivos. Libera uno para "
                   "conectarte desde aquí.")
            << true;
        // The number after the colon goes into the sentence. Spanish puts a space between the
        // number and the unit, English doesn't, so the spacing belongs to each language's text.
        QTest::newRow("throttled 15")
            << failed("throttled:15") << en << true << "Wait 15s and try again." << false;
        QTest::newRow("throttled 15, Spanish")
            << failed("throttled:15") << es << true
            << QStringLiteral("Espera 15 s e inténtalo de nuevo.") << false;
        // A wait that can't be read as a whole number becomes 60 seconds: this holds for a word,
        // for a fraction such as 1.5, which is not cut down to 1, and for an empty remainder.
        QTest::newRow("throttled, not a number")
            << failed("throttled:soon") << en << true << "Wait 60s and try again." << false;
        QTest::newRow("throttled, a fraction")
            << failed("throttled:1.5") << en << true << "Wait 60s and try again." << false;
        QTest::newRow("throttled, nothing after it")
            << failed("throttled:") << es << true
            << QStringLiteral("Espera 60 s e inténtalo de nuevo.") << false;
        // Twenty nines exceed even an unsigned 64-bit integer, so the conversion fails and the
        // wait falls back to 60 rather than wrapping round to some other number.
        QTest::newRow("throttled, too large for a number")
            << failed("throttled:99999999999999999999") << en << true << "Wait 60s and try again."
            << false;
        QTest::newRow("a message is shown as it stands")
            << failed("The VPN service isn't running.") << en << true
            << "The VPN service isn't running." << false;
        QTest::newRow("a message is not translated")
            << failed("The VPN service isn't running.") << es << true
            << "The VPN service isn't running." << false;
        // Codes are compared with regard to case and over their whole length. This row and the
        // next would fail if the match ignored case or looked only at the start of the text.
        QTest::newRow("a code in other letters is a message")
            << failed("Device_Limit_Reached") << en << true << "Device_Limit_Reached" << false;
        QTest::newRow("a longer text is not the device code")
            << failed("device_limit_reached!") << en << true << "device_limit_reached!" << false;
        // With no error text there is nothing to say, so the block stays hidden and its message
        // empty, even in the error stage.
        QTest::newRow("error stage without a text")
            << inStage(VpnStage::error) << en << false << "" << false;
        // An error text that is still in the state after the stage has moved on must not bring the
        // block back, even when it is a known code.
        QTest::newRow("a text outside the error stage")
            << inStage(VpnStage::disconnected, QStringLiteral("no_nodes_available")) << en << false
            << "" << false;
    }

    // Covers visibility, message and the device flag; the detail text is checked in
    // serviceFailures.
    void errorBlock() {
        QFETCH(VpnUiState, state);
        QFETCH(QString, language);
        QFETCH(bool, shown);
        QFETCH(QString, message);
        QFETCH(bool, manageDevices);
        const auto texts = textsIn(language);
        const ErrorBlockContent content = ErrorBlockContent::of(state, *texts);
        QCOMPARE(content.shown, shown);
        QCOMPARE(content.message, message);
        QCOMPARE(content.manageDevices, manageDevices);
    }

    // Failures reported by the tunnel service. A recognised one gets a readable message in the
    // user's language, and the raw words move to the detail under a support heading, except for
    // "not running", which has no detail. An unrecognised one stays the message itself, with an
    // empty detail.
    void serviceFailures_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");  // empty: none

        // The service is installed one way on Windows and another on Linux; the engine's words
        // name this platform's way, and only they are read as "not running".
#ifdef Q_OS_WIN
        const QString notRunning = QStringLiteral(
            "The Zemora VPN service is not running. Install it once from an elevated prompt: "
            "zemora-service.exe install");
        const QString notRunningEs = QStringLiteral(
            "El servicio de Zemora VPN no está en marcha. Instálalo una vez desde un símbolo del "
            "sistema como administrador: zemora-service.exe install");
        // The instruction of the platform this build is not for; the last row uses it as an input
        // that must not be recognised.
        const QString otherPlatform = QStringLiteral(
            "The Zemora VPN service is not running. Install it once from a terminal: "
            "sudo /usr/lib/zemora/service/zemora-service install");
#else
        const QString notRunning = QStringLiteral(
            "The Zemora VPN service is not running. Install it once from a terminal: "
            "sudo /usr/lib/zemora/service/zemora-service install");
        const QString notRunningEs = QStringLiteral(
            "El servicio de Zemora VPN no está en marcha. Instálalo una vez desde una "
            "terminal: sudo /usr/lib/zemora/service/zemora-service install");
        const QString otherPlatform = QStringLiteral(
            "The Zemora VPN service is not running. Install it once from an elevated prompt: "
            "zemora-service.exe install");
#endif
        // Input and expected message are the same string here, so this row would pass even if the
        // text were merely passed through. The Spanish row below is the one that proves it is
        // recognised, because there it comes out translated.
        QTest::newRow("not running: this platform's command")
            << notRunning << en << notRunning << "";
        QTest::newRow("not running, Spanish") << notRunning << es << notRunningEs << "";
        // The part after the last colon is the operating system's own reason and varies. The rows
        // use two different reasons, and both sing-box and sing-box.exe, so the match can't depend
        // on either.
        const QString missing = QStringLiteral(
            "Bad state: sing-box not found beside the service: No such file or directory");
        // The detail repeats the whole input, "Bad state: " included, so support sees exactly what
        // the service reported.
        QTest::newRow("program missing")
            << missing << en
            << "The service can't find the tunnel program (sing-box). Put it beside the service, "
               "then connect again."
            << "Details for support:\n" + missing;
        QTest::newRow("program missing, Spanish")
            << missing << es
            << QStringLiteral(
                   "El servicio no encuentra el programa del túnel (sing-box). Ponlo junto al "
                   "servicio y vuelve a conectarte.")
            << QStringLiteral("Detalles para el soporte:\n") + missing;
        QTest::newRow("program missing on Windows")
            << "Bad state: sing-box.exe not found beside the service: The system cannot find "
               "the file specified."
            << en
            << "The service can't find the tunnel program (sing-box). Put it beside the service, "
               "then connect again."
            << "Details for support:\nBad state: sing-box.exe not found beside the service: The "
               "system cannot find the file specified.";
        // Here too the tail varies: it names the setting that was refused. It appears in the
        // detail only, while the message speaks of the connection's settings in general.
        const QString refused =
            QStringLiteral("Bad state: unsafe config: outbounds[0].type: type not allowed");
        QTest::newRow("configuration refused")
            << refused << en
            << "The service refused this connection's settings. Try again later or pick another "
               "server."
            << "Details for support:\n" + refused;
        QTest::newRow("configuration refused, Spanish")
            << refused << es
            << QStringLiteral(
                   "El servicio rechazó la configuración de esta conexión. Inténtalo más tarde o "
                   "elige otro servidor.")
            << QStringLiteral("Detalles para el soporte:\n") + refused;
        // The first line marks a dead tunnel and the lines after it are the program's output. All
        // of them, line breaks included, go into the detail.
        QTest::newRow("tunnel died with its output")
            << "the tunnel stopped\nline 1\nline 2" << en
            << "The tunnel stopped unexpectedly. Connect again to retry."
            << "Details for support:\nthe tunnel stopped\nline 1\nline 2";
        // Without any output the marker stands alone, and it is still repeated in the detail.
        QTest::newRow("tunnel died silently, Spanish")
            << "the tunnel stopped" << es
            << QStringLiteral(
                   "El túnel se detuvo inesperadamente. Vuelve a conectarte para "
                   "reintentarlo.")
            << QStringLiteral("Detalles para el soporte:\nthe tunnel stopped");
        // Other words of the service stay as they are: nothing is guessed.
        const QString other = QStringLiteral("Bad state: writing config: Permission denied");
        // Shares the "Bad state: " prefix with the recognised failures, so that prefix alone must
        // not be enough. Spanish is used because a wrongly recognised text would show up as
        // translated.
        QTest::newRow("another refusal as it stands") << other << es << other << "";
        // Contains both "sing-box" and "not found beside the service", but with other words
        // between them. Searching for the two pieces separately would wrongly report a missing
        // program.
        const QString sentence = QStringLiteral(
            "Bad state: starting sing-box: the file was not found beside the service");
        QTest::newRow("a sentence that only mentions the words")
            << sentence << en << sentence << "";
        // The marker has to be followed by a line break or the end of the text. A plain startsWith
        // test would take this sentence for a dead tunnel.
        QTest::newRow("a line that only begins like a dead tunnel")
            << "the tunnel stopped responding" << en << "the tunnel stopped responding"
            << "";
        // Again in Spanish, so that a match would be visible as a translation. The user sees the
        // foreign instruction unchanged.
        QTest::newRow("another platform's instruction is only a message")
            << otherPlatform << es << otherPlatform << "";
    }

    // The stage is fixed to error, so the block must be shown in each row. None of these failures
    // is about the account's devices, hence the single check that manageDevices stays false.
    void serviceFailures() {
        QFETCH(QString, error);
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        const auto texts = textsIn(language);
        const ErrorBlockContent content =
            ErrorBlockContent::of(inStage(VpnStage::error, error), *texts);
        QVERIFY(content.shown);
        QCOMPARE(content.message, message);
        QCOMPARE(content.detail, detail);
        QVERIFY(!content.manageDevices);
    }

    // Tests the parsing by itself, with the complete error text including its prefix as input.
    void throttledSeconds_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("seconds");
        QTest::newRow("15") << "throttled:15" << 15;
        // Zero is a valid number and is kept; only text that can't be read falls back to 60.
        QTest::newRow("0") << "throttled:0" << 0;
        // Guards the number base. With a base guessed from the digits, "010" would be octal and
        // give 8, and "0x1F" in the next row would give 31 instead of being refused.
        QTest::newRow("leading zeros are decimal, not octal") << "throttled:010" << 10;
        QTest::newRow("hexadecimal is not decimal") << "throttled:0x1F" << 60;
        QTest::newRow("letters") << "throttled:abc" << 60;
        QTest::newRow("empty") << "throttled:" << 60;
    }

    void throttledSeconds() {
        QFETCH(QString, error);
        QFETCH(int, seconds);
        QCOMPARE(ErrorBlockContent::throttledSeconds(error), seconds);
    }

    // One row for each of the seven stages, named after the stage so that a failure says which one
    // broke.
    void statusPill_data() {
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<ColorRole>("color");
        // The texts hold an ellipsis, dashes and accents, so they are decoded as UTF-8; fromLatin1
        // would garble them.
        const auto row = [](VpnStage stage, const char* english, const char* spanish,
                            ColorRole color) {
            QTest::newRow(qPrintable(vpnStageName(stage)))
                << stage << QString::fromUtf8(english) << QString::fromUtf8(spanish) << color;
        };
        row(VpnStage::disconnected, "DISCONNECTED", "DESCONECTADO", ColorRole::outline);
        row(VpnStage::connecting, "CONNECTING…", "CONECTANDO…", ColorRole::tertiary);
        row(VpnStage::verifying, "VERIFYING CONNECTION…", "VERIFICANDO CONEXIÓN…",
            ColorRole::tertiary);
        row(VpnStage::connected, "CONNECTED", "CONECTADO", ColorRole::primary);
        // The pill shows this stage in the error colour, whereas the glow and the connect button
        // treat it as tertiary. The three tables differ on purpose here, so a change to one should
        // not be copied to the others.
        row(VpnStage::noInternet, "CONNECTED — NO INTERNET", "CONECTADO — SIN INTERNET",
            ColorRole::error);
        row(VpnStage::disconnecting, "DISCONNECTING…", "DESCONECTANDO…", ColorRole::tertiary);
        row(VpnStage::error, "CONNECTION ERROR", "ERROR DE CONEXIÓN", ColorRole::error);
    }

    // Each language is built separately and the colour is checked in both, since it depends on the
    // stage and not on the texts.
    void statusPill() {
        QFETCH(VpnStage, stage);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        QFETCH(ColorRole, color);
        const StatusPillContent inEnglish = StatusPillContent::of(stage, AppLocalizationsEn());
        const StatusPillContent inSpanish = StatusPillContent::of(stage, AppLocalizationsEs());
        QCOMPARE(inEnglish.text, english);
        QCOMPARE(inSpanish.text, spanish);
        QCOMPARE(inEnglish.color, color);
        QCOMPARE(inSpanish.color, color);
    }

    // Only the disconnected stage is dimmed, to 0.04; the other six share 0.11. Disconnected and
    // connected have the same colour, so the opacity is all that tells their glows apart.
    void stateGlow_data() {
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<ColorRole>("color");
        QTest::addColumn<double>("opacity");
        const auto row = [](VpnStage stage, ColorRole color, double opacity) {
            QTest::newRow(qPrintable(vpnStageName(stage))) << stage << color << opacity;
        };
        row(VpnStage::disconnected, ColorRole::primary, 0.04);
        row(VpnStage::connecting, ColorRole::tertiary, 0.11);
        row(VpnStage::verifying, ColorRole::tertiary, 0.11);
        row(VpnStage::connected, ColorRole::primary, 0.11);
        row(VpnStage::noInternet, ColorRole::tertiary, 0.11);
        row(VpnStage::disconnecting, ColorRole::tertiary, 0.11);
        row(VpnStage::error, ColorRole::error, 0.11);
    }

    // QCOMPARE on doubles allows for a tiny relative rounding error, so the literals need not
    // match to the last bit.
    void stateGlow() {
        QFETCH(VpnStage, stage);
        QFETCH(ColorRole, color);
        QFETCH(double, opacity);
        const StateGlowContent glow = StateGlowContent::of(stage);
        QCOMPARE(glow.color, color);
        QCOMPARE(glow.opacity, opacity);
    }

    // Each optional role appears twice: with the scheme's own colour, and with the colour that
    // takes its place when the scheme leaves the role out. Rows with a literal also pin the dark
    // theme's value, so a change to that theme shows up here.
    void colorRoles_data() {
        QTest::addColumn<ColorRole>("role");
        QTest::addColumn<bool>("schemeHasRole");
        QTest::addColumn<QColor>("expected");
        const ColorScheme dark = ZemoraTheme::darkScheme();
        QTest::newRow("tertiary") << ColorRole::tertiary << true << dark.tertiary;
        QTest::newRow("no tertiary: secondary") << ColorRole::tertiary << false << dark.secondary;
        QTest::newRow("outline") << ColorRole::outline << true << dark.outline;
        QTest::newRow("no outline: onBackground")
            << ColorRole::outline << false << dark.onBackground;
        QTest::newRow("outline variant")
            << ColorRole::outlineVariant << true << QColor(QRgb(0xFF2A3934));
        QTest::newRow("no outline variant: onBackground")
            << ColorRole::outlineVariant << false << dark.onBackground;
        QTest::newRow("high container")
            << ColorRole::surfaceContainerHigh << true << QColor(QRgb(0xFF182521));
        // The expected literal is the dark theme's surface colour, written out as opaque ARGB.
        QTest::newRow("no high container: surface")
            << ColorRole::surfaceContainerHigh << false << QColor(QRgb(0xFF0B1210));
        QTest::newRow("onSurfaceVariant")
            << ColorRole::onSurfaceVariant << true << dark.onSurfaceVariant;
        QTest::newRow("no onSurfaceVariant: onSurface")
            << ColorRole::onSurfaceVariant << false << dark.onSurface;
        QTest::newRow("primary") << ColorRole::primary << true << QColor(QRgb(0xFF2DD4BF));
        // Transparent is a valid colour with zero alpha. It is not the same as the invalid
        // QColor() that marks a missing role, and QCOMPARE tells the two apart.
        QTest::newRow("none is transparent") << ColorRole::none << true << QColor(Qt::transparent);
    }

    // Looks the role up in the full dark scheme, or in one stripped of its optional roles.
    void colorRoles() {
        QFETCH(ColorRole, role);
        QFETCH(bool, schemeHasRole);
        QFETCH(QColor, expected);
        // A copy made for this row, so clearing roles below doesn't carry over to the next one.
        ColorScheme scheme = ZemoraTheme::darkScheme();
        if (!schemeHasRole) {
            // A default-constructed QColor is invalid, and that is how a scheme says it has no
            // such role. All five are cleared together, so a fallback that led to another optional
            // role would end in an invalid colour and fail.
            scheme.tertiary = scheme.outline = scheme.outlineVariant = scheme.surfaceContainerHigh =
                scheme.onSurfaceVariant = QColor();
        }
        QCOMPARE(ColorRoles::colorOf(role, scheme), expected);
    }

    // The three flags exclude one another: connected is on, connecting and disconnecting are busy,
    // verifying and noInternet are partial, and disconnected and error have none set.
    void connectButtonLook_data() {
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<ColorRole>("accent");
        QTest::addColumn<ColorRole>("ring");
        QTest::addColumn<ConnectButtonLook::Fill>("fill");
        QTest::addColumn<ColorRole>("icon");
        QTest::addColumn<double>("iconOpacity");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        using Fill = ConnectButtonLook::Fill;
        // The typed parameters let the compiler check the order and type of the cells, which a
        // bare chain of << would leave to run time. The names are plain ASCII, so Latin-1 is
        // enough here.
        const auto row = [](VpnStage stage, bool on, bool busy, bool partial, ColorRole accent,
                            ColorRole ring, Fill fill, ColorRole icon, double iconOpacity,
                            const char* english, const char* spanish) {
            QTest::newRow(qPrintable(vpnStageName(stage)))
                << stage << on << busy << partial << accent << ring << fill << icon << iconOpacity
                << QString::fromLatin1(english) << QString::fromLatin1(spanish);
        };
        row(VpnStage::disconnected, false, false, false, ColorRole::primary,
            ColorRole::outlineVariant, Fill::plain, ColorRole::onSurfaceVariant, 1.0, "connect",
            "conectar");
        // While busy, the button keeps the look of the disconnected stage, with the icon dimmed to
        // 0.4. The accessible name stays "connect" even in the disconnecting stage.
        row(VpnStage::connecting, false, true, false, ColorRole::primary, ColorRole::outlineVariant,
            Fill::plain, ColorRole::onSurfaceVariant, 0.4, "connect", "conectar");
        // The tunnel is up but not confirmed, so the button already offers to disconnect while its
        // colours stay tertiary. The noInternet stage looks exactly the same.
        row(VpnStage::verifying, false, false, true, ColorRole::tertiary, ColorRole::tertiary,
            Fill::tertiaryTint, ColorRole::tertiary, 1.0, "disconnect", "desconectar");
        // The only stage with the gradient fill. It has no ring, and the icon takes onPrimary
        // because it lies on the accent colour.
        row(VpnStage::connected, true, false, false, ColorRole::primary, ColorRole::none,
            Fill::accentGradient, ColorRole::onPrimary, 1.0, "disconnect", "desconectar");
        row(VpnStage::noInternet, false, false, true, ColorRole::tertiary, ColorRole::tertiary,
            Fill::tertiaryTint, ColorRole::tertiary, 1.0, "disconnect", "desconectar");
        row(VpnStage::disconnecting, false, true, false, ColorRole::primary,
            ColorRole::outlineVariant, Fill::plain, ColorRole::onSurfaceVariant, 0.4, "connect",
            "conectar");
        // Behaves like disconnected, with a plain fill and the name "connect", but accent, ring
        // and icon all turn to the error colour.
        row(VpnStage::error, false, false, false, ColorRole::error, ColorRole::error, Fill::plain,
            ColorRole::error, 1.0, "connect", "conectar");
    }

    // Flags, colours and opacity are checked on the English look alone; for Spanish only the
    // accessible name is compared.
    void connectButtonLook() {
        QFETCH(VpnStage, stage);
        QFETCH(bool, on);
        QFETCH(bool, busy);
        QFETCH(bool, partial);
        QFETCH(ColorRole, accent);
        QFETCH(ColorRole, ring);
        QFETCH(ConnectButtonLook::Fill, fill);
        QFETCH(ColorRole, icon);
        QFETCH(double, iconOpacity);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        const ConnectButtonLook look = ConnectButtonLook::of(stage, AppLocalizationsEn());
        QCOMPARE(look.on, on);
        QCOMPARE(look.busy, busy);
        QCOMPARE(look.partial, partial);
        QCOMPARE(look.accent, accent);
        QCOMPARE(look.ring, ring);
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.icon, icon);
        QCOMPARE(look.iconOpacity, iconOpacity);
        QCOMPARE(look.accessibleName, english);
        QCOMPARE(ConnectButtonLook::of(stage, AppLocalizationsEs()).accessibleName, spanish);
    }

    // Each value runs in a straight line over the eased breath e: opacity 0.22 + 0.2e, spread 2 +
    // 6e, blur 44 + 24e. Half way e is 0.5, which gives 0.32, 5 and 56.
    void breathingGlow_data() {
        QTest::addColumn<double>("breath");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("spread");
        QTest::addColumn<double>("blur");
        QTest::newRow("at rest") << 0.0 << 0.22 << 2.0 << 44.0;
        QTest::newRow("half way") << 0.5 << 0.32 << 5.0 << 56.0;
        QTest::newRow("full") << 1.0 << 0.42 << 8.0 << 68.0;
        // The ease-in-out curve is slow at both ends: a quarter of the way in time is
        // about 13 % of the way in size (0.42/0.58 Bézier: 0.1291 at 0.25).
        QTest::newRow("a quarter in")
            << 0.25 << 0.22 + 0.2 * 0.1291 << 2 + 6 * 0.1291 << 44 + 24 * 0.1291;
        // The curve is symmetric, so at 0.75 the eased value is 1 - 0.1291 = 0.8709.
        QTest::newRow("three quarters in")
            << 0.75 << 0.22 + 0.2 * 0.8709 << 2 + 6 * 0.8709 << 44 + 24 * 0.8709;
        // A breath below zero is held at the resting values instead of being carried on to an
        // opacity under 0.22.
        QTest::newRow("below the range is at rest") << -0.5 << 0.22 << 2.0 << 44.0;
    }

    // The eased values in the table are rounded to four places. That shifts the blur by at most 24
    // × 0.00005 = 0.0012, well inside the tolerance of 0.01. On failure the actual value is
    // printed, which QVERIFY2 would not do by itself.
    void breathingGlow() {
        QFETCH(double, breath);
        QFETCH(double, opacity);
        QFETCH(double, spread);
        QFETCH(double, blur);
        const ConnectButtonGlow glow = ConnectButtonGlow::at(breath);
        QVERIFY2(qAbs(glow.opacity - opacity) < 1e-3, qPrintable(QString::number(glow.opacity)));
        QVERIFY2(qAbs(glow.spread - spread) < 1e-2, qPrintable(QString::number(glow.spread)));
        QVERIFY2(qAbs(glow.blur - blur) < 1e-2, qPrintable(QString::number(glow.blur)));
    }

    // The breath over its cycle: up in 2400 ms, down in as long, then again.
    void breathOverTime_data() {
        // The phase is the time in milliseconds since the breathing began. The breath itself is
        // linear in time, so 600 of 2400 ms is exactly 0.25; the easing comes later, in
        // ConnectButtonGlow::at.
        QTest::addColumn<qint64>("phaseMs");
        QTest::addColumn<double>("breath");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("rising") << qint64(600) << 0.25;
        QTest::newRow("top") << qint64(2400) << 1.0;
        // 1200 ms into the way down, half of it is done: 1 - 1200/2400 = 0.5.
        QTest::newRow("falling") << qint64(3600) << 0.5;
        // One full cycle is 2 × 2400 = 4800 ms, and its end is the start of the next, so the
        // breath is back at zero without a jump.
        QTest::newRow("cycle over") << qint64(4800) << 0.0;
        QTest::newRow("second cycle") << qint64(4800 + 1200) << 0.5;
        // Twenty-one days are 1,814,400,000 ms, exactly 378,000 cycles of 4800 ms, so only the
        // extra 600 ms count. This catches a loss of precision after a long connection.
        QTest::newRow("weeks in") << qint64(21) * 24 * 3600 * 1000 + 600 << 0.25;
    }

    // The comparison is relative, so the rows that expect 0.0 pass only on an exact zero.
    void breathOverTime() {
        QFETCH(qint64, phaseMs);
        QFETCH(double, breath);
        QCOMPARE(ConnectButtonGlow::breathAt(phaseMs), breath);
    }

    // The glow breathes only while connected and in sight; each step moves the breath on.
    void breathingWhenSeen_data() {
        // Three conditions must hold together: the connected stage, a visible item, and a window
        // that is neither minimised nor hidden. The rows break one of them at a time, so each is
        // shown to matter by itself.
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<bool>("itemVisible");
        QTest::addColumn<QWindow::Visibility>("window");
        QTest::addColumn<bool>("breathing");
        QTest::newRow("connected, on screen")
            << VpnStage::connected << true << QWindow::Windowed << true;
        QTest::newRow("connected, maximised")
            << VpnStage::connected << true << QWindow::Maximized << true;
        QTest::newRow("connected, full screen")
            << VpnStage::connected << true << QWindow::FullScreen << true;
        QTest::newRow("connected, minimised")
            << VpnStage::connected << true << QWindow::Minimized << false;
        QTest::newRow("connected, window hidden")
            << VpnStage::connected << true << QWindow::Hidden << false;
        // The window is in plain sight here and only the item is not, so the window's visibility
        // alone can't decide.
        QTest::newRow("connected, another tab shown")
            << VpnStage::connected << false << QWindow::Windowed << false;
        QTest::newRow("connecting") << VpnStage::connecting << true << QWindow::Windowed << false;
        QTest::newRow("verifying") << VpnStage::verifying << true << QWindow::Windowed << false;
        QTest::newRow("disconnected")
            << VpnStage::disconnected << true << QWindow::Windowed << false;
    }

    // Sets up a model for the row, checks whether it would breathe, then moves the breath on by
    // hand without a timer.
    void breathingWhenSeen() {
        QFETCH(VpnStage, stage);
        QFETCH(bool, itemVisible);
        QFETCH(QWindow::Visibility, window);
        QFETCH(bool, breathing);
        // The model is handed a pointer to these texts. Locals are destroyed in reverse order, so
        // declaring the texts first makes them outlive the model.
        AppLocalizationsEn texts;
        ConnectButtonModel model;
        model.setTexts(&texts);
        model.setStage(stage);
        model.setItemVisible(itemVisible);
        model.setWindowVisibility(window);
        QCOMPARE(model.breathing(), breathing);

        // The steps are taken even in rows where breathing() is false: advancing isn't tied to
        // that condition, and whoever drives the model has to ask first.
        model.advanceBreath(ConnectButtonModel::breathStepMs());
        model.advanceBreath(ConnectButtonModel::breathStepMs());
        // Two steps from rest, still on the way up, so the breath is the elapsed time over 2400
        // ms. With a step of 48 ms, for example, it would be 96/2400 = 0.04. The formula holds
        // only while two steps fit into the rising 2400 ms.
        QCOMPARE(model.breath(), 2.0 * ConnectButtonModel::breathStepMs() / 2400);
        // The model's opacity has to be the eased value for its current breath, not the linear
        // breath itself.
        QCOMPARE(model.glowOpacity(), ConnectButtonGlow::at(model.breath()).opacity);
    }

    // The drawn glow: half strength where the spread edge is, rising inwards and fading out
    // to nothing at its outer end.
    void glowGradient() {
        // Rest, middle and full breath. The positions depend on the breath through the spread,
        // while the strengths are the same list throughout.
        for (double breath : {0.0, 0.5, 1.0}) {
            const ConnectButtonGlow glow = ConnectButtonGlow::at(breath);
            // Positions are fractions of the outer radius, worked out for a button radius of 110.
            // Each belongs to the strength with the same index, so the two lists must have equal
            // length.
            const QList<double> positions = glow.stopPositions(110);
            const QList<double> strengths = ConnectButtonGlow::stopStrengths();
            QCOMPARE(positions.size(), strengths.size());
            // Gradient stops have to run outwards; equal neighbours would still pass this check.
            QVERIFY(std::is_sorted(positions.begin(), positions.end()));
            QCOMPARE(positions.last(), 1.0);
            // The last stop lies on the outer edge and must have no strength left, or the glow
            // would end in a visible rim.
            QCOMPARE(strengths.last(), 0.0);
            // 0.5 has an exact binary form, so searching for it by equality works. indexOf gives
            // -1 when it is absent, and the check for more than 0 also rules out the first stop,
            // since the glow has to rise further inwards.
            const qsizetype edge = strengths.indexOf(0.5);
            QVERIFY(edge > 0);
            // Turns the fraction back into a distance: at rest the spread is 2, so half strength
            // lies at 112; at full breath the spread is 8, so it lies at 118.
            QVERIFY(qAbs(positions[edge] * glow.outerRadius(110) - (110 + glow.spread)) < 1e-9);
        }
        QVERIFY(ConnectButtonGlow::at(1).outerRadius(110) >
                ConnectButtonGlow::at(0).outerRadius(110));
    }

    // While the tunnel is being set up or taken down a tap does nothing. In the remaining stages
    // it connects or disconnects, and the note about reconnecting is due exactly where a tap would
    // disconnect.
    void tapAndAdblock_data() {
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<ConnectViewContent::Tap>("tap");
        QTest::addColumn<bool>("reconnectNote");
        using Tap = ConnectViewContent::Tap;
        const auto row = [](VpnStage stage, Tap tap, bool note) {
            QTest::newRow(qPrintable(vpnStageName(stage))) << stage << tap << note;
        };
        row(VpnStage::disconnected, Tap::connect, false);
        row(VpnStage::connecting, Tap::ignore, false);
        row(VpnStage::verifying, Tap::disconnect, true);
        row(VpnStage::connected, Tap::disconnect, true);
        row(VpnStage::noInternet, Tap::disconnect, true);
        row(VpnStage::disconnecting, Tap::ignore, false);
        row(VpnStage::error, Tap::connect, false);
    }

    // Both answers come from the stage alone, so no state or texts are needed.
    void tapAndAdblock() {
        QFETCH(VpnStage, stage);
        QFETCH(ConnectViewContent::Tap, tap);
        QFETCH(bool, reconnectNote);
        QCOMPARE(ConnectViewContent::tapIn(stage), tap);
        QCOMPARE(ConnectViewContent::adblockChangeNeedsReconnect(stage), reconnectNote);
    }

    // The server label follows one of two things: the server the tunnel is on while the tunnel is
    // up or closing, and the user's choice otherwise. The exit address is shown only in the
    // connected stage, and only when there is one.
    void informationCard_data() {
        QTest::addColumn<VpnUiState>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("serverLabel");
        QTest::addColumn<bool>("showExitIp");
        QTest::addColumn<QString>("exitIp");
        // An address from a range reserved for documentation, so it belongs to no real server.
        const QString ip = QStringLiteral("203.0.113.7");
        // The order of the two wrappers matters: withServer sets the choice, then
        // withTunnelOnChosenServer records that choice as the server the tunnel is on.
        const VpnUiState madrid = withTunnelOnChosenServer(withServer(
            inStage(VpnStage::connected, std::nullopt, ip), server("es-mad", "ES", "Madrid")));
        // Changes the choice alone, so this state has Amsterdam chosen while the tunnel is still
        // on Madrid. The rows below move it through the stages to see which of the two is shown.
        const VpnUiState madridThenAmsterdam =
            withServer(madrid, server("nl-ams", "NL", "Amsterdam"));
        QTest::newRow("automatic")
            << inStage(VpnStage::disconnected) << en << "Automatic" << false << "";
        QTest::newRow("automatic, Spanish")
            << inStage(VpnStage::disconnected) << es << QStringLiteral("Automático") << false << "";
        // A flag is two regional indicator symbols, one per letter, counted from U+1F1E6 for A: E
        // is four further on, U+1F1EA, and S eighteen, U+1F1F8.
        QTest::newRow("a chosen server, connected with an address")
            << madrid << en << QStringLiteral("\U0001F1EA\U0001F1F8 Madrid") << true << ip;
        // "Spain" is not a two-letter code, so the label takes the globe, U+1F310, and keeps the
        // city.
        QTest::newRow("a country that is not two capitals shows the globe")
            << withServer(inStage(VpnStage::disconnected), server("x", "Spain", "Madrid")) << es
            << QStringLiteral("\U0001F310 Madrid") << false << "";
        // A choice made while the tunnel is up waits for the next connection; the row shows
        // where the tunnel goes until then.
        QTest::newRow("another server chosen while connected")
            << madridThenAmsterdam << en << QStringLiteral("\U0001F1EA\U0001F1F8 Madrid") << true
            << ip;
        QTest::newRow("automatic chosen while connected to Madrid")
            << withServer(madrid, std::nullopt) << es
            << QStringLiteral("\U0001F1EA\U0001F1F8 Madrid") << true << ip;
        // The tunnel is still closing, so the label stays on Madrid, but the address row goes at
        // once. The state still holds the address, because copyWith is given only a new stage; the
        // stage is what hides it.
        QTest::newRow("another server chosen while disconnecting")
            << madridThenAmsterdam.copyWith({.stage = VpnStage::disconnecting}) << en
            << QStringLiteral("\U0001F1EA\U0001F1F8 Madrid") << false << "";
        // Once the tunnel is down the label switches to Amsterdam, although the state was built
        // with its tunnel on Madrid.
        QTest::newRow("disconnected: the choice for the next connection")
            << madridThenAmsterdam.copyWith({.stage = VpnStage::disconnected}) << en
            << QStringLiteral("\U0001F1F3\U0001F1F1 Amsterdam") << false << "";
        QTest::newRow("after an error: the choice for the next connection")
            << madridThenAmsterdam.copyWith({.stage = VpnStage::error}) << en
            << QStringLiteral("\U0001F1F3\U0001F1F1 Amsterdam") << false << "";
        QTest::newRow("connected without an address")
            << inStage(VpnStage::connected) << en << "Automatic" << false << "";
        // The address is present in this row and the next, so it is the stage and not a missing
        // value that keeps the row hidden.
        QTest::newRow("verifying keeps no exit IP row")
            << inStage(VpnStage::verifying, std::nullopt, ip) << en << "Automatic" << false << "";
        QTest::newRow("no internet keeps no exit IP row")
            << inStage(VpnStage::noInternet, std::nullopt, ip) << en << "Automatic" << false << "";
    }

    // Asks whether picking a server now takes effect only after a reconnect. That needs a tunnel
    // that is up and a choice that differs from the server it is on.
    void choiceNeedsReconnect_data() {
        QTest::addColumn<VpnUiState>("state");
        QTest::addColumn<std::optional<ServerInfo>>("choice");
        QTest::addColumn<bool>("needed");
        // Choice and tunnel start out as the same server, so each row's answer rests on the new
        // choice alone. An empty optional stands for automatic.
        const auto on = [](VpnStage stage, std::optional<ServerInfo> tunnel) {
            return withTunnelOnChosenServer(withServer(inStage(stage), std::move(tunnel)));
        };
        const ServerInfo madrid = server("es-mad", "ES", "Madrid");
        const ServerInfo amsterdam = server("nl-ams", "NL", "Amsterdam");
        // The stages in which the tunnel counts as up, the unconfirmed and offline ones included.
        // addRow formats the name, so each pass of the loop gets rows of its own.
        for (const VpnStage up : {VpnStage::connected, VpnStage::verifying, VpnStage::noInternet}) {
            const QString name = vpnStageName(up);
            QTest::addRow("%s, another server", qPrintable(name))
                << on(up, madrid) << std::optional(amsterdam) << true;
            QTest::addRow("%s, the tunnel's own server", qPrintable(name))
                << on(up, madrid) << std::optional(madrid) << false;
        }
        // Automatic counts as a choice of its own: moving from a server to automatic needs a
        // reconnect, and so does the way back in the next row.
        QTest::newRow("automatic while on a server")
            << on(VpnStage::connected, madrid) << std::optional<ServerInfo>() << true;
        QTest::newRow("a server while on automatic")
            << on(VpnStage::connected, std::nullopt) << std::optional(madrid) << true;
        // Two empty optionals are the same choice, so nothing has changed.
        QTest::newRow("automatic while on automatic")
            << on(VpnStage::connected, std::nullopt) << std::optional<ServerInfo>() << false;
        // The choice differs from the recorded server here too, so the stage alone must make the
        // answer false. Connecting belongs to this group, even though a tunnel is on its way.
        for (const VpnStage down : {VpnStage::disconnected, VpnStage::error, VpnStage::connecting,
                                    VpnStage::disconnecting}) {
            QTest::addRow("%s: nothing to reconnect", qPrintable(vpnStageName(down)))
                << on(down, madrid) << std::optional(amsterdam) << false;
        }
    }

    // The leading :: reaches the free function. Without it the name would find this slot, which
    // takes no arguments, and the call wouldn't compile.
    void choiceNeedsReconnect() {
        QFETCH(VpnUiState, state);
        QFETCH(std::optional<ServerInfo>, choice);
        QFETCH(bool, needed);
        QCOMPARE(::choiceNeedsReconnect(state, choice), needed);
    }

    // Besides the table's cells, checks that the view's pill carries the same text as
    // StatusPillContent gives for the stage, so the two can't drift apart.
    void informationCard() {
        QFETCH(VpnUiState, state);
        QFETCH(QString, language);
        QFETCH(QString, serverLabel);
        QFETCH(bool, showExitIp);
        QFETCH(QString, exitIp);
        const auto texts = textsIn(language);
        const ConnectViewContent content = ConnectViewContent::of(state, *texts);
        QCOMPARE(content.serverLabel, serverLabel);
        QCOMPARE(content.showExitIp, showExitIp);
        QCOMPARE(content.exitIp, exitIp);
        QCOMPARE(content.pill.text, StatusPillContent::of(state.stage, *texts).text);
    }

    // Whether the home screen lets the user connect or treats the account as expired.
    void entitled_data() {
        QTest::addColumn<SessionState>("session");
        QTest::addColumn<bool>("entitled");
        // Starts from the signed-out state and changes just two fields. An empty account means
        // signed in with the account's status still to come.
        const auto signedIn = [](std::optional<Me> me) {
            SessionState state = SessionState::signedOut();
            state.authenticated = true;
            state.me = std::move(me);
            return state;
        };
        Me active;
        active.status = SubscriptionStatus::active;
        Me expired;
        expired.status = SubscriptionStatus::expired;
        // Copied from the expired account, so the free plan is the only difference between these
        // rows.
        Me freePlan = expired;
        freePlan.freePlan = MeFreePlan{.active = true};
        Me freePlanUsedUp = expired;
        freePlanUsedUp.freePlan = MeFreePlan{.active = false};
        // Until the status has arrived the user counts as entitled, so a paying user isn't taken
        // for an expired one while it loads.
        QTest::newRow("status not loaded yet") << signedIn(std::nullopt) << true;
        QTest::newRow("active") << signedIn(active) << true;
        QTest::newRow("expired") << signedIn(expired) << false;
        // An active free plan outweighs the expired subscription; in the next row an inactive one,
        // though present, does not.
        QTest::newRow("expired with an active free plan") << signedIn(freePlan) << true;
        QTest::newRow("expired with an inactive free plan") << signedIn(freePlanUsedUp) << false;
    }

    void entitled() {
        QFETCH(SessionState, session);
        QFETCH(bool, entitled);
        QCOMPARE(homeEntitled(session), entitled);
    }

    // Three outcomes for an expired account: claim when there was never a free plan, renew when
    // its period is over, and come back when it is used up but its period still runs. In each row
    // either the button's label or the note is filled, and the other is empty.
    void expiredOffer_data() {
        QTest::addColumn<std::optional<MeFreePlan>>("plan");
        QTest::addColumn<QString>("language");
        QTest::addColumn<ExpiredViewContent::Offer>("offer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("note");
        using Offer = ExpiredViewContent::Offer;
        // Must be the same moment that expiredOffer passes in below, because the period ends in
        // this table are set relative to it.
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
        // 02:30 UTC on 6 January is still 5 January in Bogotá.
        const MeFreePlan usedUp{.active = false,
                                .periodEnd = QDateTime(QDate(2027, 1, 6), QTime(2, 30), Qt::UTC),
                                .byteLimit = 1 << 30,
                                .bytesUsed = 1 << 30};
        // One second past its end is enough for the plan to be renewable.
        const MeFreePlan ended{.active = false, .periodEnd = now.addSecs(-1)};
        // A period that ends exactly now is not over yet: the end has to lie before the current
        // moment.
        const MeFreePlan endsNow{.active = false, .periodEnd = now};
        QTest::newRow("no free plan")
            << std::optional<MeFreePlan>() << en << Offer::claim << "Get 1 GB free with Telegram"
            << "";
        QTest::newRow("no free plan, Spanish") << std::optional<MeFreePlan>() << es << Offer::claim
                                               << "Consigue 1 GB gratis con Telegram"
                                               << "";
        QTest::newRow("period ended")
            << std::optional(ended) << en << Offer::renew << "Renew the free plan with Telegram"
            << "";
        QTest::newRow("period ended, Spanish")
            << std::optional(ended) << es << Offer::renew << "Renovar el plan gratis con Telegram"
            << "";
        // The date in the note is the local one, 5 January, while the UTC date would be the 6th.
        // The year changes as well, so the note has to carry it.
        QTest::newRow("used up")
            << std::optional(usedUp) << en << Offer::comeBack << ""
            << QStringLiteral("Free plan used up — come back on Jan 5, 2027 or add time.");
        QTest::newRow("used up, Spanish")
            << std::optional(usedUp) << es << Offer::comeBack << ""
            << QStringLiteral("Plan gratis agotado — vuelve el 5 ene 2027 o añade tiempo.");
        // Noon UTC is 07:00 in the test's zone, so the day is 15 December in both.
        QTest::newRow("period ending this very moment is still running")
            << std::optional(endsNow) << en << Offer::comeBack << ""
            << QStringLiteral("Free plan used up — come back on Dec 15, 2026 or add time.");
    }

    // The current time is passed in and not read from the clock, so the rows give the same result
    // on any day.
    void expiredOffer() {
        QFETCH(std::optional<MeFreePlan>, plan);
        QFETCH(QString, language);
        QFETCH(ExpiredViewContent::Offer, offer);
        QFETCH(QString, label);
        QFETCH(QString, note);
        Me me;
        me.status = SubscriptionStatus::expired;
        me.freePlan = plan;
        const auto texts = textsIn(language);
        const ExpiredViewContent content = ExpiredViewContent::of(
            me, QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC), *texts);
        QCOMPARE(content.offer, offer);
        QCOMPARE(content.offerLabel, label);
        QCOMPARE(content.comeBackNote, note);
    }

    // The last column holds one flag per server, in the order of the list.
    void serverCards_data() {
        QTest::addColumn<QList<ServerInfo>>("servers");
        QTest::addColumn<std::optional<ServerInfo>>("chosen");
        QTest::addColumn<bool>("automaticSelected");
        QTest::addColumn<QList<bool>>("selected");
        const QList<ServerInfo> three{server("de-fra", "DE", "Frankfurt"),
                                      server("nl-ams", "NL", "Amsterdam"),
                                      server("us-nyc", "US", "New York")};
        QTest::newRow("automatic")
            << three << std::optional<ServerInfo>() << true << QList<bool>{false, false, false};
        // Country and city differ from the listed server and only the id agrees, so selection must
        // go by the id and not compare whole records.
        QTest::newRow("by id") << three << std::optional(server("nl-ams", "XX", "Elsewhere"))
                               << false << QList<bool>{false, true, false};
        // A choice that is no longer offered marks no card, and it doesn't turn into automatic
        // either.
        QTest::newRow("a chosen server missing from the list")
            << three << std::optional(server("fi-hel", "FI", "Helsinki")) << false
            << QList<bool>{false, false, false};
        QTest::newRow("an empty list")
            << QList<ServerInfo>() << std::optional<ServerInfo>() << true << QList<bool>{};
    }

    // Cards must keep the order of the servers they were built from, since they are compared index
    // by index.
    void serverCards() {
        QFETCH(QList<ServerInfo>, servers);
        QFETCH(std::optional<ServerInfo>, chosen);
        QFETCH(bool, automaticSelected);
        QFETCH(QList<bool>, selected);
        const ServersContent content = ServersContent::of(servers, chosen);
        QCOMPARE(content.automaticSelected, automaticSelected);
        // Has to come before the loop: a failed QCOMPARE leaves the function, so a list of cards
        // that is too short ends the test here and is not read past its end.
        QCOMPARE(content.cards.size(), selected.size());
        for (qsizetype i = 0; i < servers.size(); ++i) {
            QCOMPARE(content.cards[i].id, servers[i].id);
            QCOMPARE(content.cards[i].city, servers[i].city);
            QCOMPARE(content.cards[i].selected, selected[i]);
        }
    }

    // Exactly two capital letters make a flag: J and P give U+1F1EF and U+1F1F5. Lower case is not
    // raised to capitals, and anything else gets the globe.
    void serverCardFlagsAndSubtitles_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("flag");
        QTest::newRow("two capitals") << "JP" << QStringLiteral("\U0001F1EF\U0001F1F5");
        QTest::newRow("lower case") << "jp" << QStringLiteral("\U0001F310");
        QTest::newRow("three letters") << "JPN" << QStringLiteral("\U0001F310");
        QTest::newRow("empty: no subtitle") << "" << QStringLiteral("\U0001F310");
    }

    // The country has to come through unchanged even when it yields no flag, since the card
    // carries it separately.
    void serverCardFlagsAndSubtitles() {
        QFETCH(QString, country);
        QFETCH(QString, flag);
        // The helper takes a C string, while the table holds a QString, so the country is filled
        // in afterwards.
        ServerInfo tokyo = server("jp-tyo", "", "Tokyo");
        tokyo.country = country;
        // The content is a temporary, so the card is copied out of it; a reference to the first
        // card would dangle after this line.
        const ServerCardContent card = ServersContent::of({tokyo}, std::nullopt).cards.first();
        QCOMPARE(card.flag, flag);
        QCOMPARE(card.country, country);
    }
};

// Starts the tests on a QCoreApplication, so they need no display; the window type is used only
// for its visibility values. The class is declared in a .cpp file, so the moc output has to be
// included after it.
QTEST_GUILESS_MAIN(ConnectionContentTest)
#include "tst_connection_content.moc"
