// The app on a desktop without a tray (no tray host's watcher on the bus, no system tray on
// the X server): no icon, closing the window with a tunnel up brings the tunnel down and then
// quits, as the tray's Quit would, and the desktop still hears of the connection.

#include <QtQml/qqmlextensionplugin.h>

#include <QApplication>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "support/desktop_app.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

class DesktopWithoutTrayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopSuite> suite_;

private slots:
    void initTestCase() {
        suite_ = std::make_unique<DesktopSuite>(false);
        QVERIFY2(suite_->startError().isEmpty(), qPrintable(suite_->startError()));
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }

    void init() { QVERIFY(suite_->prepareAccount()); }

    void closingDisconnectsThenQuits() {
        QVERIFY(suite_->focusElsewhere());
        auto app = suite_->start();
        QVERIFY(app);
        QVERIFY(!app->desktop->trayShown());

        QVERIFY(app->click(QStringLiteral("connectButton")));
        QVERIFY(app->reportConnected(QStringLiteral("203.0.113.7")));
        QTRY_COMPARE(suite_->notices(),
                     QStringList{QStringLiteral("Connected | Your exit IP is 203.0.113.7.")});
        // Shown under the installed entry's mark.
        const auto shown = suite_->services().notifications().constFirst();
        QCOMPARE(shown.icon, QStringLiteral("zemora"));
        QCOMPARE(shown.desktopEntry, QStringLiteral("zemora"));

        app->host.window()->close();
        QVERIFY(!app->host.window()->isVisible());
        QTRY_COMPARE(app->quits, 1);
        // The tunnel was asked down before the app ended: nothing is left running unseen.
        QCOMPARE(app->stopsAtQuit, 1);
        QVERIFY(suite_->services().trayItems().isEmpty());
        QCOMPARE(suite_->notices().size(), 1);
    }

    void closingWithoutATunnelQuitsAtOnce() {
        auto app = suite_->start();
        QVERIFY(app);
        app->host.window()->close();
        QCOMPARE(app->quits, 1);
        QCOMPARE(app->stopsAtQuit, 0);
    }
};

QTEST_MAIN(DesktopWithoutTrayTest)
#include "tst_desktop_without_tray.moc"
