// The app on a desktop with a tray, in its real window under the X server with a session bus
// of its own: stand-ins for the tray host's watcher and the notification service stand where
// the desktop would, and the tray icon is read and clicked over the bus the way a tray host
// does it. The stages come from a stand-in engine; the account from the stand-in backend.

#include <QtQml/qqmlextensionplugin.h>

#include <QApplication>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/single_instance.h"
#include "core/theme.h"
#include "state/locale_controller.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"
#include "support/desktop_app.h"
#include "support/devbackend_process.h"
#include "support/task_runner.h"
#include "support/tray_reader.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

const QString ip = QStringLiteral("203.0.113.7");

// The colour of a point inside the mark's left piece, as the tray receives the icon.
QRgb markColour(const TrayReader& tray) {
    const QImage icon = tray.icon(22);
    return icon.isNull() ? 0 : icon.pixel(5, 13);
}

QRgb roleColour(ColorRole role) {
    return ColorRoles::colorOf(role, ZemoraTheme::darkScheme()).rgba();
}

QStringList menuOf(const QString& status, const QString& toggle) {
    return {status + QStringLiteral(" (off)"), toggle, QStringLiteral("Show window"),
            QStringLiteral("Quit")};
}

}  // namespace

class DesktopWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopSuite> suite_;
    qsizetype traysBefore_ = 0;

    // The tray icon of the app started last, once it registered with the watcher.
    std::unique_ptr<TrayReader> trayOfNewApp() {
        if (!QTest::qWaitFor([&] { return suite_->services().trayItems().size() > traysBefore_; },
                             10000)) {
            return nullptr;
        }
        return std::make_unique<TrayReader>(suite_->services().trayItems().last());
    }

    std::unique_ptr<DesktopApp> start(const QStringList& languages = {QStringLiteral("en-US")}) {
        traysBefore_ = suite_->services().trayItems().size();
        return suite_->start(languages);
    }

private slots:
    void initTestCase() {
        suite_ = std::make_unique<DesktopSuite>(true);
        QVERIFY2(suite_->startError().isEmpty(), qPrintable(suite_->startError()));
    }

    void init() { QVERIFY(suite_->prepareAccount()); }

    // The menu, tool tip and tint follow the stage, and the menu's Connect/Disconnect work
    // as the connect button does.
    void trayFollowsTheTunnel() {
        auto app = start();
        QVERIFY(app);
        QVERIFY(app->desktop->trayShown());
        const auto tray = trayOfNewApp();
        QVERIFY(tray);

        QTRY_COMPARE(tray->menuLines(),
                     menuOf(QStringLiteral("Disconnected"), QStringLiteral("Connect")));
        QCOMPARE(tray->toolTipTitle(), QStringLiteral("Zemora VPN: Disconnected"));
        QCOMPARE(markColour(*tray), roleColour(ColorRole::outline));

        QVERIFY(tray->choose(QStringLiteral("Connect")));
        QTRY_VERIFY2(app->engine->started.size() == 1, qPrintable(app->describe()));
        QCOMPARE(app->stage(), VpnStage::connecting);
        QTRY_COMPARE(tray->menuLines(),
                     menuOf(QStringLiteral("Connecting…"), QStringLiteral("Connect (off)")));
        QCOMPARE(markColour(*tray), roleColour(ColorRole::tertiary));

        QVERIFY(app->reportConnected(ip));
        QTRY_COMPARE(tray->menuLines(),
                     menuOf(QStringLiteral("Connected"), QStringLiteral("Disconnect")));
        QCOMPARE(tray->toolTipTitle(), QStringLiteral("Zemora VPN: Connected"));
        QCOMPARE(markColour(*tray), roleColour(ColorRole::primary));
        // The home screen agrees.
        QTRY_COMPARE(app->text(QStringLiteral("statusPillText")), QStringLiteral("CONNECTED"));

        app->engine->report(VpnStatus{VpnStage::noInternet, {}, {}});
        QTRY_COMPARE(tray->menuLines(), menuOf(QStringLiteral("Connected — no internet"),
                                               QStringLiteral("Disconnect")));
        QCOMPARE(markColour(*tray), roleColour(ColorRole::error));

        QVERIFY(tray->choose(QStringLiteral("Disconnect")));
        QTRY_COMPARE(app->engine->stopCalls, 1);
        QTRY_COMPARE(tray->menuLines(),
                     menuOf(QStringLiteral("Disconnecting…"), QStringLiteral("Connect (off)")));
        // A Connect chosen while busy (a menu opened before the change) does nothing.
        QVERIFY(tray->choose(QStringLiteral("Connect")));
        QTest::qWait(200);
        QCOMPARE(app->engine->started.size(), 1);

        app->engine->report(VpnStatus{VpnStage::disconnected, {}, {}});
        QTRY_COMPARE(tray->menuLines(),
                     menuOf(QStringLiteral("Disconnected"), QStringLiteral("Connect")));
        QCOMPARE(app->quits, 0);
    }

    // The tray speaks the app's language, and follows a change of it.
    void trayInTheAppsLanguage() {
        auto app = start({QStringLiteral("es-ES")});
        QVERIFY(app);
        const auto tray = trayOfNewApp();
        QVERIFY(tray);
        const QStringList spanish{QStringLiteral("Desconectado (off)"), QStringLiteral("Conectar"),
                                  QStringLiteral("Mostrar ventana"), QStringLiteral("Salir")};
        QTRY_COMPARE(tray->menuLines(), spanish);
        QCOMPARE(tray->toolTipTitle(), QStringLiteral("Zemora VPN: Desconectado"));

        app->providers.locale().setLanguage(QStringLiteral("en"));
        QTRY_COMPARE(tray->menuLines(),
                     menuOf(QStringLiteral("Disconnected"), QStringLiteral("Connect")));
    }

    // Closing the window with a tunnel up keeps the app in the tray and says so once; the
    // icon and its menu bring the window back; with the tunnel gone, closing quits.
    void closingWhileConnectedGoesToTheTray() {
        auto app = start();
        QVERIFY(app);
        const auto tray = trayOfNewApp();
        QVERIFY(tray);
        QQuickWindow* window = app->host.window();
        QVERIFY(tray->choose(QStringLiteral("Connect")));
        QVERIFY(app->reportConnected(ip));

        const QString keptInTray = QStringLiteral(
            "Zemora VPN is still running | The tunnel stays up. Open the window "
            "or quit from the tray icon.");
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(app->quits, 0);
        QTRY_COMPARE(suite_->notices().count(keptInTray), 1);

        // A click on the icon brings it back, in front and with the focus.
        QVERIFY(tray->activate());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Closed again: to the tray, without saying it again.
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(app->quits, 0);
        // The tunnel drops meanwhile: its notice is the next one, and the one before it was
        // not repeated.
        app->engine->report(VpnStatus{VpnStage::error, {}, QStringLiteral("the tunnel stopped")});
        QTRY_VERIFY(suite_->notices().contains(QStringLiteral(
            "Connection error | The tunnel stopped unexpectedly. Connect again to retry.")));
        QCOMPARE(suite_->notices().count(keptInTray), 1);

        QVERIFY(tray->choose(QStringLiteral("Show window")));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window));

        // No tunnel to hold: closing quits, as it always did.
        window->close();
        QCOMPARE(app->quits, 1);
        QCOMPARE(app->engine->stopCalls, 0);
    }

    // Quit in the tray brings the tunnel down first, then ends the app.
    void quitBringsTheTunnelDownFirst_data() {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<int>("stops");
        QTest::newRow("connected") << true << 1;
        QTest::newRow("disconnected: nothing to stop") << false << 0;
    }

    void quitBringsTheTunnelDownFirst() {
        QFETCH(bool, connect);
        QFETCH(int, stops);

        auto app = start();
        QVERIFY(app);
        const auto tray = trayOfNewApp();
        QVERIFY(tray);
        if (connect) {
            QVERIFY(tray->choose(QStringLiteral("Connect")));
            QVERIFY(app->reportConnected(ip));
            QTRY_COMPARE(tray->menuLines(),
                         menuOf(QStringLiteral("Connected"), QStringLiteral("Disconnect")));
        }
        QVERIFY(tray->choose(QStringLiteral("Quit")));
        QTRY_COMPARE(app->quits, 1);
        QCOMPARE(app->stopsAtQuit, stops);
        QCOMPARE(app->engine->stopCalls, stops);
        // A second Quit while the first runs changes nothing.
        app->desktop->quit();
        QTest::qWait(100);
        QCOMPARE(app->quits, 1);
    }

    // While the user looks elsewhere, the desktop hears of the mandatory update, the
    // connection with its exit IP and each fall into the error stage with the home screen's
    // text.
    void notificationsWhileLookingElsewhere_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("en") << QStringLiteral("en-US")
                            << QStringList{
                                   QStringLiteral("Update available | This version is no longer "
                                                  "supported. Update to keep connecting."),
                                   QStringLiteral("Connected | Your exit IP is 203.0.113.7."),
                                   QStringLiteral("Connection error | The tunnel stopped "
                                                  "unexpectedly. Connect again to retry."),
                                   QStringLiteral("Connection error | No servers are available "
                                                  "right now. Please try again shortly.")};
        QTest::newRow("es") << QStringLiteral("es-ES")
                            << QStringList{
                                   QStringLiteral("Actualización disponible | Esta versión dejó "
                                                  "de ser compatible. Actualiza para seguir "
                                                  "conectándote."),
                                   QStringLiteral("Conectado | Tu IP de salida es 203.0.113.7."),
                                   QStringLiteral("Error de conexión | El túnel se detuvo "
                                                  "inesperadamente. Vuelve a conectarte para "
                                                  "reintentarlo."),
                                   QStringLiteral("Error de conexión | No hay servidores "
                                                  "disponibles en este momento. Inténtalo de "
                                                  "nuevo en un rato.")};
    }

    void notificationsWhileLookingElsewhere() {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);

        // This build is below the published build's minimum: the offer is mandatory.
        const QJsonObject update{{QStringLiteral("version"), QStringLiteral("9.9.9")},
                                 {QStringLiteral("build"), 9999},
                                 {QStringLiteral("minSupportedBuild"), 9999},
                                 {QStringLiteral("platform"), UpdateNotifier::updatePlatform()}};
        QVERIFY(runTask(suite_->backend().post(QStringLiteral("/test/publish-update"), update))
                    .succeeded());
        const qsizetype before = suite_->notices().size();
        QVERIFY(suite_->focusElsewhere());
        auto app = start({language});
        QVERIFY(app);
        QVERIFY(!app->host.window()->isActive());
        const auto tray = trayOfNewApp();
        QVERIFY(tray);
        const auto shown = [&] { return suite_->notices().mid(before); };

        QTRY_COMPARE(shown().size(), 1);
        QVERIFY(app->desktop->trayContent().toggleEnabled);
        QVERIFY(tray->choose(app->desktop->trayContent().toggle));
        QVERIFY(app->reportConnected(ip));
        QTRY_COMPARE(shown().size(), 2);
        // The minute's re-check is no news.
        app->engine->report(VpnStatus{VpnStage::connected, ip, {}});
        app->engine->report(VpnStatus{VpnStage::error,
                                      {},
                                      QStringLiteral("the tunnel stopped\nsing-box: exit "
                                                     "status 1")});
        QTRY_COMPARE(shown().size(), 3);

        // Connecting again finds no server.
        const QJsonObject noServer{{QStringLiteral("method"), QStringLiteral("GET")},
                                   {QStringLiteral("path"), QStringLiteral("/api/subscription")},
                                   {QStringLiteral("status"), 503}};
        QVERIFY(
            runTask(suite_->backend().post(QStringLiteral("/test/next"), noServer)).succeeded());
        QVERIFY(tray->choose(app->desktop->trayContent().toggle));
        QTRY_COMPARE(shown().size(), 4);
        QCOMPARE(shown(), expected);
        for (const auto& notification : suite_->services().notifications()) {
            QCOMPARE(notification.appName, QCoreApplication::applicationName());
        }
    }

    // Nothing is shown while the window has the focus: the screen says it already.
    void nothingWhileTheWindowHasTheFocus() {
        auto app = start();
        QVERIFY(app);
        const auto tray = trayOfNewApp();
        QVERIFY(tray);
        QQuickWindow* window = app->host.window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const qsizetype before = suite_->notices().size();

        QVERIFY(tray->choose(QStringLiteral("Connect")));
        QVERIFY(app->reportConnected(ip));
        app->engine->report(VpnStatus{VpnStage::error, {}, QStringLiteral("first drop")});

        // Looking elsewhere now: the next drop is told, and it is the only one.
        QVERIFY(suite_->focusElsewhere());
        app->engine->report(VpnStatus{VpnStage::verifying, {}, {}});
        app->engine->report(VpnStatus{VpnStage::error, {}, QStringLiteral("second drop")});
        QTRY_COMPARE(suite_->notices().size(), before + 1);
        QCOMPARE(suite_->notices().mid(before),
                 QStringList{QStringLiteral("Connection error | second drop")});
    }

    // A later start of the app brings the window back from the tray, as main() wires it.
    void aLaterStartBringsTheWindowBack() {
        auto app = start();
        QVERIFY(app);
        const auto tray = trayOfNewApp();
        QVERIFY(tray);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SingleInstance instance(folder.filePath(QStringLiteral("zemora-vpn-app")));
        QCOMPARE(instance.start(), SingleInstance::Start::first);
        QObject::connect(&instance, &SingleInstance::activationRequested, app->desktop.get(),
                         &DesktopIntegration::showWindow);

        QVERIFY(tray->choose(QStringLiteral("Connect")));
        QVERIFY(app->reportConnected(ip));
        QQuickWindow* window = app->host.window();
        window->close();
        QVERIFY(!window->isVisible());

        // The later start runs in a process of its own, as a second app would.
        QProcess later;
        later.start(QStringLiteral(ZEMORA_SINGLE_INSTANCE_HOLDER), {instance.serverName()});
        QTRY_VERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(later.state() == QProcess::NotRunning || later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(later.readAllStandardOutput()).trimmed(),
                 QStringLiteral("handedOver"));
    }
};

QTEST_MAIN(DesktopWindowTest)
#include "tst_desktop_window.moc"
