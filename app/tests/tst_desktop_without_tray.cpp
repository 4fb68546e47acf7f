// The app on a desktop without a tray (no tray host's watcher on the bus, no system tray on
// the X server): no icon, closing the window with a tunnel up brings the tunnel down and then
// quits, as the tray's Quit would, and the desktop still hears of the connection.

#include <QtQml/qqmlextensionplugin.h>

#include <QApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "support/desktop_app.h"
#include "support/devbackend_process.h"
#include "support/task_runner.h"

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

    // The keyboard habits of a desktop program, each once with a tunnel up where it matters.
    void shortcuts() {
        auto app = suite_->start();
        QVERIFY(app);
        QQuickWindow* window = app->host.window();
        // The app's mark on the window, for its task bar entry and title bar.
        QVERIFY(!window->icon().isNull());
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Ctrl+, opens the account tab.
        QVERIFY(app->showing(QStringLiteral("homeTab")));
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(app->showing(QStringLiteral("accountTab")));
        QVERIFY(!app->showing(QStringLiteral("homeTab")));

        // F5 reloads the account status.
        const auto reads = [&] {
            const auto outcome =
                runTask(suite_->backend().get(QStringLiteral("/test/requests?path=/api/me")));
            return outcome.succeeded() ? int(outcome.value->toArray().size()) : -1;
        };
        const int before = reads();
        QVERIFY(before >= 0);
        QTest::keyClick(window, Qt::Key_F5);
        QTRY_COMPARE(reads(), before + 1);
        QCOMPARE(app->quits, 0);

        // Ctrl+Q quits with the tunnel brought down first.
        app->item(QStringLiteral("mainShell"))->setProperty("currentIndex", 0);
        QTRY_VERIFY(app->showing(QStringLiteral("connectButton")));
        QVERIFY(app->click(QStringLiteral("connectButton")));
        QVERIFY(app->reportConnected(QStringLiteral("203.0.113.7")));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(app->quits, 1);
        QCOMPARE(app->stopsAtQuit, 1);
    }

    void ctrlWClosesAsTheCloseButton() {
        auto app = suite_->start();
        QVERIFY(app);
        QQuickWindow* window = app->host.window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(app->click(QStringLiteral("connectButton")));
        QVERIFY(app->reportConnected(QStringLiteral("203.0.113.7")));
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(app->quits, 1);
        QVERIFY(!window->isVisible());
        QCOMPARE(app->stopsAtQuit, 1);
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
