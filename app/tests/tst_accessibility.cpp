// The app as a screen reader meets it, in its real window under the X server against the
// stand-in backend: every control that acts has a name in the active language, the tabs read
// as page tabs, and the default action that assistive tools run ("Press") works the control.
// The accessible tree of each screen is written next to its screenshot, as <screen>.a11y.txt
// in ZEMORA_SCREENSHOT_DIR.

#include <QtQml/qqmlextensionplugin.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "router/app_router.h"
#include "support/accessible_tree.h"
#include "support/devbackend_process.h"
#include "support/running_app.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;

    static QString language() { return QString::fromLatin1(QTest::currentDataTag()); }

    // Writes the screen's tree and screenshot; fails on every control without a name, and
    // unless the screen is announced by its title: a page (Qt reads pages as page tabs) or a
    // tab of the main shell (a pane) of that name, holding the screen, with the keyboard focus
    // in it.
    static void check(RunningApp& app, const QString& screen, const QString& title) {
        QTest::qWait(400);  // let the page's transition end
        const QString name = screen + QLatin1Char('_') + language();
        // First: the screenshot waits for every transition to end, and items that go
        // meanwhile would leave the tree read before it pointing at nothing.
        QVERIFY(app.screenshot(name));
        const QList<AccessibleNode> nodes = accessibleTree(app.host.window());
        const QString folder = qEnvironmentVariable("ZEMORA_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(folder);
        QFile dump(folder + QLatin1Char('/') + name + QStringLiteral(".a11y.txt"));
        QVERIFY(dump.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dump.write(dumpAccessibleTree(nodes).toUtf8());

        QStringList unnamed;
        int acting = 0;
        for (const AccessibleNode& node : nodes) {
            if (!node.acts()) {
                continue;
            }
            ++acting;
            if (node.name.trimmed().isEmpty()) {
                unnamed << node.describe();
            }
        }
        QVERIFY2(acting > 0, qPrintable(screen + QStringLiteral(": no control at all")));
        QVERIFY2(
            announced(nodes, title),
            qPrintable(screen + QStringLiteral(": no screen named \"") + title +
                       QStringLiteral("\" with the focus in it\n") + dumpAccessibleTree(nodes)));
        QVERIFY2(unnamed.isEmpty(), qPrintable(screen + QStringLiteral(": unnamed ") +
                                               unnamed.join(QStringLiteral(", "))));
    }

    static bool announced(const QList<AccessibleNode>& nodes, const QString& title) {
        for (qsizetype at = 0; at < nodes.size(); ++at) {
            const AccessibleNode& screen = nodes[at];
            const bool named =
                (screen.role == QAccessible::PageTab || screen.role == QAccessible::Pane) &&
                screen.name == title && screen.interface->childCount() > 0;
            if (!named) {
                continue;
            }
            for (qsizetype inside = at; inside < nodes.size(); ++inside) {
                if (inside > at && nodes[inside].depth <= screen.depth) {
                    break;
                }
                if (nodes[inside].interface->state().focused) {
                    return true;
                }
            }
        }
        return false;
    }

    // The item's default action, run through its accessible interface.
    static bool press(RunningApp& app, const QString& objectName) {
        QQuickItem* item = app.item(objectName);
        return item && pressAccessible(QAccessible::queryAccessibleInterface(item));
    }

    static bool arrived(RunningApp& app, const QString& location) {
        return QTest::qWaitFor([&] { return app.providers.router().location() == location; },
                               15000);
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
        // What a screen reader's presence does: the controls build their accessible side.
        QAccessible::setActive(true);
    }

    void firstRunByItsAccessibleSide_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << QStringLiteral("en-US");
        QTest::newRow("es") << QStringLiteral("es-ES");
    }

    // From the welcome screen to the account tab, every control pressed through its
    // accessible action, every screen checked on the way.
    void firstRunByItsAccessibleSide() {
        QFETCH(QString, locale);
        RunningApp app(RunningApp::freshService(), backend_->baseUrl(), {locale});
        QVERIFY(app.host.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.host.window()));
        QVERIFY2(arrived(app, QStringLiteral("/welcome")), qPrintable(app.describe()));
        QTRY_VERIFY(app.showing(QStringLiteral("createAccount")));
        const bool spanish = locale.startsWith(QLatin1String("es"));
        check(app, QStringLiteral("welcome"), QStringLiteral("Zemora VPN"));

        QVERIFY(press(app, QStringLiteral("createAccount")));
        QVERIFY2(arrived(app, QStringLiteral("/reveal")), qPrintable(app.describe()));
        QTRY_VERIFY(app.showing(QStringLiteral("savedIt")));
        check(app, QStringLiteral("reveal"),
              spanish ? QStringLiteral("Tu número de cuenta")
                      : QStringLiteral("Your account number"));

        QVERIFY(press(app, QStringLiteral("savedIt")));
        QVERIFY2(arrived(app, QStringLiteral("/app")), qPrintable(app.describe()));
        QTRY_VERIFY(app.showing(QStringLiteral("homeTab")));
        check(app, QStringLiteral("home"),
              spanish ? QStringLiteral("Inicio") : QStringLiteral("Home"));

        // The tabs read as page tabs named for their pages; pressing one opens its page.
        const QList<AccessibleNode> nodes = accessibleTree(app.host.window());
        QStringList tabs;
        for (const AccessibleNode& node : nodes) {
            if (node.role == QAccessible::PageTab) {
                tabs << node.name;
            }
        }
        const QStringList expected =
            spanish ? QStringList{QStringLiteral("Inicio"), QStringLiteral("Servidores"),
                                  QStringLiteral("Cuenta")}
                    : QStringList{QStringLiteral("Home"), QStringLiteral("Servers"),
                                  QStringLiteral("Account")};
        for (const QString& tab : expected) {
            QVERIFY2(tabs.contains(tab), qPrintable(tabs.join(QStringLiteral(", "))));
        }
        QAccessibleInterface* serversTab =
            findAccessible(app.host.window(), QAccessible::PageTab, expected[1]);
        QVERIFY(pressAccessible(serversTab));
        QTRY_VERIFY(app.showing(QStringLiteral("serversTab")));
        QTRY_VERIFY(app.showing(QStringLiteral("automaticCard")));
        check(app, QStringLiteral("servers"), expected[1]);

        QVERIFY(
            pressAccessible(findAccessible(app.host.window(), QAccessible::PageTab, expected[2])));
        QTRY_VERIFY(app.showing(QStringLiteral("accountTab")));
        QTRY_VERIFY_WITH_TIMEOUT(app.showing(QStringLiteral("statusRow")), 10000);
        check(app, QStringLiteral("account"), expected[2]);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
