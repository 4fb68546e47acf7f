// The app's decisions as a desktop citizen, as tables: the tray's menu, tool tip and tint by
// stage, the icon the tint is drawn into, which changes raise a notification (and none while
// the window has the focus), and what closing the window does.

#include <QTest>
#include <memory>
#include <optional>

#include "app/desktop_notice.h"
#include "app/tray_icon_image.h"
#include "app/tray_menu_content.h"
#include "app/window_close_rule.h"
#include "app/zemora_app_host.h"
#include "core/theme.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/locale_support.h"

// The notice tables carry this type as a column, and addColumn and QFETCH store and read values
// through Qt's meta-type system. The optional tells "no notification" from a notification with an
// empty body, which are both expected results in the tables below.
Q_DECLARE_METATYPE(std::optional<DesktopNotice>)

namespace {

// The caller owns the texts and has to keep them alive for as long as a rule reads them through
// the reference it is given. The tests that use them more than once therefore hold the pointer in
// a local.
std::unique_ptr<AppLocalizations> textsFor(const QString& language) {
    return lookupAppLocalizations(QLocale(language));
}

// Fields that are not passed keep their defaults, so a row states just what matters to it. The
// address comes before the error and both are optional strings: a row with an error alone has to
// pass std::nullopt first, or its text would land in egressIp and still compile.
VpnUiState vpnIn(VpnStage stage, std::optional<QString> egressIp = std::nullopt,
                 std::optional<QString> error = std::nullopt) {
    VpnUiState state;
    state.stage = stage;
    state.egressIp = std::move(egressIp);
    state.error = std::move(error);
    return state;
}

// Sets the two fields that the update rows vary. The rest stay at their defaults on both sides of
// a change, so the rule sees no other difference between before and after.
UpdateUiState updateIn(UpdatePhase phase, bool mandatory) {
    UpdateUiState state;
    state.phase = phase;
    state.mandatory = mandatory;
    return state;
}

// Returns the optional rather than a bare DesktopNotice because Qt Test checks at run time that
// the type of each value streamed into a row is the type of its column. A bare notice would
// compile and then stop the test.
std::optional<DesktopNotice> notice(const QString& title, const QString& body) {
    return DesktopNotice{title, body};
}

// An address from a range reserved for documentation. The expected bodies spell it out again
// instead of building it in, so a change here has to be made in those literals too.
const QString ip = QStringLiteral("203.0.113.7");

}  // namespace

// Qt Test finds the slots through the meta-object and runs a slot named like a test plus "_data"
// first to fill its table, then the test once for each row. Values are streamed in the order of
// the addColumn calls, while QFETCH picks them by column name and type, so renaming a column means
// renaming it in both slots. The rules are called with plain values, so a row holds its whole
// input and rows do not depend on each other.
class DesktopRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The toggle reads Disconnect in the stages with a tunnel up (verifying, connected,
    // noInternet) and Connect in the others. mayConnect matters just for Connect: that entry is
    // enabled when mayConnect is true and the stage is disconnected or error. Disconnect stays
    // enabled either way, so that a user who may no longer connect is not left with a tunnel that
    // the menu cannot stop.
    void trayMenu_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<bool>("mayConnect");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<bool>("toggleEnabled");
        QTest::addColumn<ColorRole>("tint");

        const QString en = QStringLiteral("en");
        const QString es = QStringLiteral("es");
        const QString connect = QStringLiteral("Connect");
        const QString disconnect = QStringLiteral("Disconnect");
        QTest::newRow("disconnected")
            << en << VpnStage::disconnected << true << QStringLiteral("Disconnected") << connect
            << true << ColorRole::outline;
        QTest::newRow("disconnected, signed out: no button to tap")
            << en << VpnStage::disconnected << false << QStringLiteral("Disconnected") << connect
            << false << ColorRole::outline;
        QTest::newRow("connecting is busy")
            << en << VpnStage::connecting << true << QStringLiteral("Connecting…") << connect
            << false << ColorRole::tertiary;
        // Tint and toggle are decided apart from each other: verifying shares the tint of the two
        // busy stages, yet its toggle works, because there is already a tunnel to take down.
        QTest::newRow("verifying: a tunnel is up")
            << en << VpnStage::verifying << true << QStringLiteral("Verifying connection…")
            << disconnect << true << ColorRole::tertiary;
        QTest::newRow("connected")
            << en << VpnStage::connected << true << QStringLiteral("Connected") << disconnect
            << true << ColorRole::primary;
        QTest::newRow("connected, account no longer entitled: may still disconnect")
            << en << VpnStage::connected << false << QStringLiteral("Connected") << disconnect
            << true << ColorRole::primary;
        // The tunnel is up but carries no traffic to the internet, so the tint is that of an error
        // while the toggle still offers Disconnect.
        QTest::newRow("no internet")
            << en << VpnStage::noInternet << true << QStringLiteral("Connected — no internet")
            << disconnect << true << ColorRole::error;
        // The label already names the next possible action, Connect, but stays disabled until the
        // stop has finished.
        QTest::newRow("disconnecting is busy")
            << en << VpnStage::disconnecting << true << QStringLiteral("Disconnecting…") << connect
            << false << ColorRole::tertiary;
        QTest::newRow("error connects again")
            << en << VpnStage::error << true << QStringLiteral("Connection error") << connect
            << true << ColorRole::error;
        QTest::newRow("error, signed out")
            << en << VpnStage::error << false << QStringLiteral("Connection error") << connect
            << false << ColorRole::error;
        QTest::newRow("es connected")
            << es << VpnStage::connected << true << QStringLiteral("Conectado")
            << QStringLiteral("Desconectar") << true << ColorRole::primary;
        QTest::newRow("es disconnected")
            << es << VpnStage::disconnected << true << QStringLiteral("Desconectado")
            << QStringLiteral("Conectar") << true << ColorRole::outline;
    }

    void trayMenu() {
        QFETCH(QString, language);
        QFETCH(VpnStage, stage);
        QFETCH(bool, mayConnect);
        QFETCH(QString, status);
        QFETCH(QString, toggle);
        QFETCH(bool, toggleEnabled);
        QFETCH(ColorRole, tint);

        const auto texts = textsFor(language);
        const TrayMenuContent content = TrayMenuContent::of(stage, mayConnect, *texts);
        QCOMPARE(content.status, status);
        // The part before the status is the same in both languages, so the Spanish connected row
        // expects "Zemora VPN: Conectado".
        QCOMPARE(content.toolTip, QStringLiteral("Zemora VPN: ") + status);
        QCOMPARE(content.toggle, toggle);
        QCOMPARE(content.toggleEnabled, toggleEnabled);
        QCOMPARE(content.tint, tint);
        // These two labels depend on the language alone, so they are worked out here instead of
        // filling two more columns. Anything but "es" expects the English labels; rows in a third
        // language would need a branch of their own.
        const bool spanish = language == QStringLiteral("es");
        QCOMPARE(content.showWindow,
                 spanish ? QStringLiteral("Mostrar ventana") : QStringLiteral("Show window"));
        QCOMPARE(content.quit, spanish ? QStringLiteral("Salir") : QStringLiteral("Quit"));
    }

    // The mark in the tint, on a transparent square, at every size a tray asks for: a point of
    // the left piece has the tint, the gap between the pieces is clear.
    void trayIcon_data() {
        // The rows take their tints from the same colour scheme as the theme, so they follow a
        // change of its colours. The stage in a row's name is just a label: the icon is built from
        // the colour alone.
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<int>("side");

        const ColorScheme scheme = ZemoraTheme::darkScheme();
        QTest::newRow("connected, 16") << ColorRoles::colorOf(ColorRole::primary, scheme) << 16;
        QTest::newRow("connected, 64") << ColorRoles::colorOf(ColorRole::primary, scheme) << 64;
        QTest::newRow("error, 22") << ColorRoles::colorOf(ColorRole::error, scheme) << 22;
        QTest::newRow("disconnected, 48") << ColorRoles::colorOf(ColorRole::outline, scheme) << 48;
    }

    void trayIcon() {
        QFETCH(QColor, tint);
        QFETCH(int, side);

        const QIcon icon = TrayIconImage::of(tint);
        // Asked before the pixmap is taken, because QIcon scales a larger pixmap down when the
        // exact size is absent. Without this check a missing size could go unnoticed.
        QVERIFY(icon.availableSizes().contains(QSize(side, side)));
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        // QIcon may hand back a pixmap smaller than the one asked for, and the points sampled
        // below are computed from side, so the size has to match first.
        QCOMPARE(image.size(), QSize(side, side));
        // Grid (56, 150): inside the left piece, well away from its edges; grid (120, 150):
        // the vertical gap.
        const auto at = [side](qreal grid) { return int(grid * side / 240.0); };
        // The mark's grid is 240 units wide and the conversion truncates. At side 22, grid 56
        // gives 5.13 and so column 5, and grid 150 gives 13.75 and so row 13; at side 16 the point
        // is (3, 10). The comparison is exact, so the pixel must be wholly covered by the tint: a
        // smoothed edge pixel would have a blended colour or a lower alpha.
        QCOMPARE(image.pixelColor(at(56), at(150)).rgba(), tint.rgba());
        // At side 16 a pixel spans 15 grid units, so this is column 8, grid 120 to 135. An alpha
        // of exactly 0 means that neither piece may bleed into it, even at the smallest size.
        QCOMPARE(image.pixelColor(at(120), at(150)).alpha(), 0);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    // Joins two steps that the tables check separately: the menu content names a colour role, and
    // the scheme turns that role into a colour. The literal is in QRgb's order, alpha first, so FF
    // means opaque. Unlike the icon rows, this test fails when the scheme's primary colour
    // changes.
    void tintOfTheConnectedStageIsTheBrandsPrimary() {
        const auto texts = textsFor(QStringLiteral("en"));
        const TrayMenuContent content = TrayMenuContent::of(VpnStage::connected, true, *texts);
        QCOMPARE(ColorRoles::colorOf(content.tint, ZemoraTheme::darkScheme()).rgba(), 0xFF2DD4BFu);
    }

    // A notice belongs to a change of stage, not to a stage: it is expected on arriving in
    // connected or error from a different stage, and the remaining stages raise none. The focus
    // flag silences both kinds. That is why each row gives the state before as well as the state
    // after.
    void vpnNotice_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<VpnUiState>("before");
        QTest::addColumn<VpnUiState>("after");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<std::optional<DesktopNotice>>("expected");

        const QString en = QStringLiteral("en");
        const QString es = QStringLiteral("es");
        const QString connected = QStringLiteral("Connected");
        const QString failed = QStringLiteral("Connection error");
        const std::optional<DesktopNotice> none;

        QTest::newRow("verified: connected with the exit IP")
            << en << vpnIn(VpnStage::verifying) << vpnIn(VpnStage::connected, ip) << false
            << notice(connected, QStringLiteral("Your exit IP is 203.0.113.7."));
        QTest::newRow("es connected")
            << es << vpnIn(VpnStage::verifying) << vpnIn(VpnStage::connected, ip) << false
            << notice(QStringLiteral("Conectado"),
                      QStringLiteral("Tu IP de salida es 203.0.113.7."));
        QTest::newRow("internet back after no internet")
            << en << vpnIn(VpnStage::noInternet) << vpnIn(VpnStage::connected, ip) << false
            << notice(connected, QStringLiteral("Your exit IP is 203.0.113.7."));
        QTest::newRow("the minute's re-check: no change")
            << en << vpnIn(VpnStage::connected, ip) << vpnIn(VpnStage::connected, ip) << false
            << none;
        // Only the address differs between the two states, which shows that the stages are
        // compared and not the whole state. Otherwise a changing exit address would raise a notice
        // at a re-check.
        QTest::newRow("re-check finds another address: still no change")
            << en << vpnIn(VpnStage::connected, ip)
            << vpnIn(VpnStage::connected, QStringLiteral("198.51.100.1")) << false << none;
        QTest::newRow("connected while the window has the focus")
            << en << vpnIn(VpnStage::verifying) << vpnIn(VpnStage::connected, ip) << true << none;
        // The error has two lines. The first is recognised and replaced by the translated
        // sentence, and the second, "fatal", must not reach the notification.
        QTest::newRow("the tunnel stopped: the error block's text, without the detail")
            << en << vpnIn(VpnStage::connected, ip)
            << vpnIn(VpnStage::error, std::nullopt, QStringLiteral("the tunnel stopped\nfatal"))
            << false
            << notice(failed,
                      QStringLiteral("The tunnel stopped unexpectedly. Connect again to retry."));
        QTest::newRow("an unknown failure: the engine's text as it stands")
            << en << vpnIn(VpnStage::connected, ip)
            << vpnIn(VpnStage::error, std::nullopt, QStringLiteral("Bad state: busy")) << false
            << notice(failed, QStringLiteral("Bad state: busy"));
        QTest::newRow("no servers: the error block's text")
            << en << vpnIn(VpnStage::connecting)
            << vpnIn(VpnStage::error, std::nullopt, QStringLiteral("no_nodes_available")) << false
            << notice(failed, QStringLiteral(
                                  "No servers are available right now. Please try again shortly."));
        // The number after the colon is carried into the sentence: "throttled:15" becomes a wait
        // of 15 s.
        QTest::newRow("es throttled")
            << es << vpnIn(VpnStage::connecting)
            << vpnIn(VpnStage::error, std::nullopt, QStringLiteral("throttled:15")) << false
            << notice(QStringLiteral("Error de conexión"),
                      QStringLiteral("Espera 15 s e inténtalo de nuevo."));
        // Falling into the error stage is worth a notice even with nothing to add, so a notice
        // with a title and an empty body is expected here, not an empty optional.
        QTest::newRow("error without a text")
            << en << vpnIn(VpnStage::disconnecting) << vpnIn(VpnStage::error) << false
            << notice(failed, QString());
        QTest::newRow("error while the window has the focus")
            << en << vpnIn(VpnStage::connected, ip)
            << vpnIn(VpnStage::error, std::nullopt, QStringLiteral("the tunnel stopped")) << true
            << none;
        // The tray's tint turns to the error colour for this stage, but no notification goes with
        // it.
        QTest::newRow("no internet is no notice")
            << en << vpnIn(VpnStage::connected, ip) << vpnIn(VpnStage::noInternet) << false << none;
        QTest::newRow("disconnected is no notice")
            << en << vpnIn(VpnStage::disconnecting) << vpnIn(VpnStage::disconnected) << false
            << none;
        QTest::newRow("connecting is no notice")
            << en << vpnIn(VpnStage::disconnected) << vpnIn(VpnStage::connecting) << false << none;
    }

    void vpnNotice() {
        QFETCH(QString, language);
        QFETCH(VpnUiState, before);
        QFETCH(VpnUiState, after);
        QFETCH(bool, focused);
        QFETCH(std::optional<DesktopNotice>, expected);

        const auto texts = textsFor(language);
        const std::optional<DesktopNotice> actual =
            DesktopNotice::ofVpnChange(before, after, focused, *texts);
        // QCOMPARE leaves the test when it fails, so past this line actual holds a value whenever
        // expected does, and the dereferences below are valid. When neither has a value there is
        // nothing more to compare.
        QCOMPARE(actual.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(actual->title, expected->title);
            QCOMPARE(actual->body, expected->body);
        }
    }

    // The notice is due when a mandatory offer first appears. Later phases of the same offer keep
    // the mandatory flag, and since the state before already had it, they stay quiet. An offer
    // that is not mandatory raises nothing, and the focus silences a mandatory one as it does the
    // tunnel's notices.
    void updateNotice_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<UpdateUiState>("before");
        QTest::addColumn<UpdateUiState>("after");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<std::optional<DesktopNotice>>("expected");

        const QString en = QStringLiteral("en");
        const std::optional<DesktopNotice> none;
        // Despite its name this is the expected English notice, not the flag; the flag is the
        // second argument of updateIn.
        const auto mandatory = notice(
            QStringLiteral("Update available"),
            QStringLiteral("This version is no longer supported. Update to keep connecting."));

        QTest::newRow("a mandatory offer")
            << en << updateIn(UpdatePhase::none, false) << updateIn(UpdatePhase::available, true)
            << false << mandatory;
        QTest::newRow("es mandatory offer")
            << QStringLiteral("es") << updateIn(UpdatePhase::none, false)
            << updateIn(UpdatePhase::available, true) << false
            << notice(QStringLiteral("Actualización disponible"),
                      QStringLiteral("Esta versión dejó de ser compatible. Actualiza para "
                                     "seguir conectándote."));
        QTest::newRow("an offer that may wait")
            << en << updateIn(UpdatePhase::none, false) << updateIn(UpdatePhase::available, false)
            << false << none;
        QTest::newRow("the mandatory offer downloads: told once already")
            << en << updateIn(UpdatePhase::available, true)
            << updateIn(UpdatePhase::downloading, true) << false << none;
        // The phase goes from downloading to failed with the flag set on both sides, so a failed
        // download does not announce the update again.
        QTest::newRow("a failed download of it: still the same offer")
            << en << updateIn(UpdatePhase::downloading, true) << updateIn(UpdatePhase::failed, true)
            << false << none;
        QTest::newRow("mandatory while the window has the focus")
            << en << updateIn(UpdatePhase::none, false) << updateIn(UpdatePhase::available, true)
            << true << none;
    }

    void updateNotice() {
        QFETCH(QString, language);
        QFETCH(UpdateUiState, before);
        QFETCH(UpdateUiState, after);
        QFETCH(bool, focused);
        QFETCH(std::optional<DesktopNotice>, expected);

        const auto texts = textsFor(language);
        const std::optional<DesktopNotice> actual =
            DesktopNotice::ofUpdateChange(before, after, focused, *texts);
        // As in vpnNotice, presence is compared first so that the fields are read only when both
        // notices exist.
        QCOMPARE(actual.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(actual->title, expected->title);
            QCOMPARE(actual->body, expected->body);
        }
    }

    void keptInTray_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Zemora VPN is still running")
                            << QStringLiteral(
                                   "The tunnel stays up. Open the window or quit from the tray "
                                   "icon.");
        QTest::newRow("es") << QStringLiteral("es") << QStringLiteral("Zemora VPN sigue en marcha")
                            << QStringLiteral(
                                   "El túnel sigue activo. Abre la ventana o sal desde el icono "
                                   "de la bandeja.");
    }

    void keptInTray() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // The texts are a temporary that is destroyed at the end of this statement, while title
        // and body are read afterwards, so the notice has to hold its own strings. It takes no
        // focus flag: whether to show it is decided by WindowCloseRule.
        const DesktopNotice notice = DesktopNotice::keptInTray(*textsFor(language));
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.body, body);
    }

    // Three questions decide a row. With no tunnel up or changing (disconnected, error), closing
    // quits, tray or not. Otherwise a visible tray lets the window hide, and without one the
    // tunnel has to come down before the app ends, since no icon would be left to reach it by. The
    // notice goes with hiding alone, and just when it was not given before.
    void windowClose_data() {
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<bool>("toldBefore");
        QTest::addColumn<WindowCloseRule::Outcome>("outcome");
        QTest::addColumn<bool>("notice");

        using Outcome = WindowCloseRule::Outcome;
        QTest::newRow("connected, first time: to the tray, and say so")
            << true << VpnStage::connected << false << Outcome::hideToTray << true;
        QTest::newRow("connected, said before: to the tray, quietly")
            << true << VpnStage::connected << true << Outcome::hideToTray << false;
        QTest::newRow("verifying")
            << true << VpnStage::verifying << false << Outcome::hideToTray << true;
        QTest::newRow("no internet")
            << true << VpnStage::noInternet << false << Outcome::hideToTray << true;
        QTest::newRow("connecting: a tunnel is on its way")
            << true << VpnStage::connecting << false << Outcome::hideToTray << true;
        QTest::newRow("disconnecting: the stop is under way")
            << true << VpnStage::disconnecting << false << Outcome::hideToTray << true;
        QTest::newRow("disconnected quits")
            << true << VpnStage::disconnected << false << Outcome::quit << false;
        QTest::newRow("error quits") << true << VpnStage::error << false << Outcome::quit << false;
        // The same five stages that hide to the tray above. addRow formats the name from the
        // stage, which gives each pass of the loop its own row name in a failure report.
        for (const VpnStage up : {VpnStage::connected, VpnStage::verifying, VpnStage::noInternet,
                                  VpnStage::connecting, VpnStage::disconnecting}) {
            QTest::addRow("no tray: %s brings the tunnel down, then quits",
                          qPrintable(vpnStageName(up)))
                << false << up << false << Outcome::disconnectThenQuit << false;
        }
        QTest::newRow("no tray: error quits")
            << false << VpnStage::error << false << Outcome::quit << false;
        QTest::newRow("no tray: disconnected quits")
            << false << VpnStage::disconnected << false << Outcome::quit << false;
    }

    // Rows are for a wanted height of 800 and a least height of 600. The expected values keep 40
    // pixels of the available height free for the title bar: 736 gives 696 and 700 gives 660,
    // while 1040 would leave 1000 and is capped at 800.
    void fittedHeight_data() {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("height");
        QTest::newRow("a tall screen: as designed") << 1040 << 800;
        QTest::newRow("just enough with the title bar") << 840 << 800;
        QTest::newRow("1366x768 with a 32-pixel panel") << 736 << 696;
        QTest::newRow("1366x768 with two panels") << 700 << 660;
        // 560 less 40 would be 520, below the least height, so 600 wins even though the window is
        // then taller than the space available.
        QTest::newRow("a very low screen: the least height") << 560 << 600;
    }

    // The arguments are the wanted height, the least height and the available height, in that
    // order. All three are plain ints, so swapping them would still compile.
    void fittedHeight() {
        QFETCH(int, available);
        QFETCH(int, height);
        QCOMPARE(ZemoraAppHost::fittedHeight(800, 600, available), height);
    }

    // Paired with windowClose_data by name, although another test stands between them. The local
    // notice is the bool column and hides the helper function of that name.
    void windowClose() {
        QFETCH(bool, trayShown);
        QFETCH(VpnStage, stage);
        QFETCH(bool, toldBefore);
        QFETCH(WindowCloseRule::Outcome, outcome);
        QFETCH(bool, notice);

        const WindowCloseRule rule = WindowCloseRule::of(trayShown, stage, toldBefore);
        QCOMPARE(rule.outcome, outcome);
        QCOMPARE(rule.notice, notice);
    }
};

// Creates the application object before the tests run, which the pixmaps in trayIcon need. The moc
// output is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(DesktopRulesTest)
#include "tst_desktop_rules.moc"
