// The first run by keyboard alone, in the app's real window under the X server against the
// stand-in backend: Enter creates the account and leaves the number screen, Tab reaches the
// prepaid-code button and Space opens its sheet, Escape closes it, the code is typed and sent
// with Enter, and Space on the connect button starts a connection. No mouse event is sent.

#include <QtQml/qqmlextensionplugin.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "router/app_router.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/running_app.h"
#include "support/task_runner.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

class KeyboardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;

    static QString focused(RunningApp& app) {
        QQuickItem* item = app.host.window()->activeFocusItem();
        return item ? item->objectName() : QString();
    }

    // Presses Tab until the named item has the keyboard focus; false after a whole round.
    static bool tabTo(RunningApp& app, const QString& objectName) {
        for (int presses = 0; presses < 40; ++presses) {
            if (focused(app) == objectName) {
                return true;
            }
            QTest::keyClick(app.host.window(), Qt::Key_Tab);
        }
        return focused(app) == objectName;
    }

    QString prepaidCode() {
        const auto codes = runTask(backend_->get(QStringLiteral("/test/prepaid-codes")));
        if (!codes.succeeded()) {
            return {};
        }
        return codes.value->toObject().value(QStringLiteral("codes")).toArray().first().toString();
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    void firstRunByKeyboardAlone() {
        RunningApp app(RunningApp::freshService(), backend_->baseUrl(), {QStringLiteral("en-US")});
        QVERIFY(app.host.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.host.window()));
        app.host.window()->requestActivate();
        QTRY_COMPARE(focused(app), QStringLiteral("createAccount"));

        QTest::keyClick(app.host.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.providers.router().location(), QStringLiteral("/reveal"),
                                  15000);
        QTRY_VERIFY2(tabTo(app, QStringLiteral("savedIt")), qPrintable(focused(app)));
        QTest::keyClick(app.host.window(), Qt::Key_Return);
        QTRY_COMPARE(app.providers.router().location(), QStringLiteral("/app"));

        // A new account has no time: the expired view, its prepaid-code button by Tab.
        QTRY_VERIFY_WITH_TIMEOUT(app.showing(QStringLiteral("redeemCode")), 15000);
        QVERIFY2(tabTo(app, QStringLiteral("redeemCode")), qPrintable(focused(app)));
        QTest::keyClick(app.host.window(), Qt::Key_Space);
        // Space clicks when the key goes up; the focus must still be on the button then (it
        // fell back to the page stack while the expired card was left out of the focus chain).
        QTRY_VERIFY(app.showing(QStringLiteral("redeemSheet")));

        // Escape closes the sheet, and Space opens it again.
        QTest::keyClick(app.host.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.showing(QStringLiteral("redeemSheet")));
        QVERIFY2(tabTo(app, QStringLiteral("redeemCode")), qPrintable(focused(app)));
        QTest::keyClick(app.host.window(), Qt::Key_Space);
        QTRY_VERIFY(app.showing(QStringLiteral("redeemSheet")));

        // The field has the focus as the sheet opens; the code is typed and sent with Enter.
        const QString code = prepaidCode();
        QVERIFY(!code.isEmpty());
        QTRY_COMPARE(focused(app), QStringLiteral("redeemCodeField"));
        app.typeKeys(code);
        QTest::keyClick(app.host.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!app.showing(QStringLiteral("redeemSheet")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.showing(QStringLiteral("connectButton")), 10000);

        // Space on the connect button starts a connection.
        QVERIFY2(tabTo(app, QStringLiteral("connectButton")), qPrintable(focused(app)));
        QTest::keyClick(app.host.window(), Qt::Key_Space);
        QTRY_VERIFY(app.providers.vpn().state().stage != VpnStage::disconnected);
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
