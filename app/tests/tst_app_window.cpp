// The app as a user starts it: its real window under the X server, the real secure store
// (a private Secret Service, or none at all), and the stand-in backend on loopback. Each
// case writes a screenshot into ZEMORA_SCREENSHOT_DIR so that a person can look at it.

#include <QtQml/qqmlextensionplugin.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "app/zemora_app_host.h"
#include "core/config.h"
#include "core/keychain_secure_store.h"
#include "core/system_clock.h"
#include "router/app_router.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"
#include "support/devbackend_process.h"
#include "support/task_runner.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

// Everything main() makes, pointed at the stand-in backend and a keyring entry of the test's.
struct RunningApp {
    RunningApp(const QString& service, const QUrl& backend, const QStringList& languages)
        : store(service), providers(store, clock, configFor(backend)), host(providers, languages) {}

    static AppConfig configFor(const QUrl& backend) {
        AppConfig config = AppConfig::builtIn();
        config.bffBaseUrl = backend;
        config.ipEchoUrl = backend.resolved(QUrl(QStringLiteral("/ip")));
        return config;
    }

    // Every item of the window, by the visual tree: the pages of the stack are not
    // QObject children of the window's items.
    QList<QQuickItem*> items() const {
        QList<QQuickItem*> all;
        if (host.window()) {
            QList<QQuickItem*> pending{host.window()->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem* next = pending.takeLast();
                all << next;
                pending << next->childItems();
            }
        }
        return all;
    }
    QQuickItem* item(const QString& objectName) const {
        for (QQuickItem* candidate : items()) {
            if (candidate->objectName() == objectName) {
                return candidate;
            }
        }
        return nullptr;
    }
    bool showing(const QString& objectName) const {
        QQuickItem* found = item(objectName);
        return found && found->isVisible() && found->opacity() > 0;
    }
    // The texts of every visible text item, for messages and checks.
    QStringList visibleTexts() const {
        QStringList texts;
        for (QQuickItem* child : items()) {
            const QVariant text = child->property("text");
            if (child->isVisible() && text.metaType() == QMetaType::fromType<QString>() &&
                !text.toString().isEmpty()) {
                texts << text.toString();
            }
        }
        return texts;
    }

    // For failure messages: where the router is, what the session holds, what is shown.
    QString describe() {
        const SessionState& state = providers.session().state();
        return QStringLiteral(
                   "at %1; bootstrapping %2, authenticated %3, storage error '%4'; "
                   "showing: %5")
            .arg(providers.router().location())
            .arg(state.bootstrapping)
            .arg(state.authenticated)
            .arg(state.storageError.value_or(QString()))
            .arg(visibleTexts().join(QStringLiteral(" | ")));
    }

    KeychainSecureStore store;
    SystemClock clock;
    Providers providers;
    ZemoraAppHost host;
};

}  // namespace

class AppWindowTest : public QObject {
    Q_OBJECT

private:
    const bool expectNoService_ = QProcessEnvironment::systemEnvironment().contains(
        QStringLiteral("ZEMORA_EXPECT_NO_SECRET_SERVICE"));
    std::unique_ptr<DevbackendProcess> backend_;

    // A keyring service name of the test's own, so that no two cases or runs share entries.
    static QString freshService() {
        return QStringLiteral("zemora-app-test-%1")
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    }

    static void screenshot(const RunningApp& app, const QString& name) {
        const QString folder = qEnvironmentVariable("ZEMORA_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(folder);
        const QImage image = app.host.window()->grabWindow();
        QVERIFY2(!image.isNull(), "the window could not be grabbed");
        QVERIFY(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    std::unique_ptr<RunningApp> start(const QString& service,
                                      const QStringList& languages = {QStringLiteral("en-US")}) {
        auto app = std::make_unique<RunningApp>(service, backend_->baseUrl(), languages);
        if (!app->host.load() || !QTest::qWaitForWindowExposed(app->host.window())) {
            return nullptr;
        }
        return app;
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    void init() {
        const bool unavailableCase =
            QByteArray(QTest::currentTestFunction()).startsWith("withoutSecretService");
        if (expectNoService_ != unavailableCase) {
            QSKIP(expectNoService_ ? "runs only with a Secret Service"
                                   : "runs only without a Secret Service");
        }
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
    }

    void signedOutLandsOnWelcome() {
        auto app = start(freshService());
        QVERIFY(app);
        QCOMPARE(app->host.window()->title(), QStringLiteral("Zemora VPN"));
        AppRouter& router = app->providers.router();

        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/welcome"), 15000);
        QTRY_VERIFY(app->showing(QStringLiteral("page:/welcome")));
        // The splash leaves once the page change has run its course.
        QTRY_VERIFY(!app->showing(QStringLiteral("splash")));
    }

    // The start-up check takes a while (the backend answers slowly): the splash shows the
    // mark and the spinner until the stored session is confirmed, then the main shell opens.
    void storedSessionLandsOnMainShell() {
        const QString service = freshService();
        {
            KeychainSecureStore store(service);
            BffClient client(store, backend_->baseUrl());
            QVERIFY(runTask(client.loadToken()).succeeded());
            const auto created = runTask(client.createAccount());
            QVERIFY2(created.succeeded(), qPrintable(created.describe()));
        }
        QVERIFY(
            runTask(backend_->post(QStringLiteral("/test/next"),
                                   QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                                               {QStringLiteral("path"), QStringLiteral("/api/me")},
                                               {QStringLiteral("status"), 0},
                                               {QStringLiteral("delayMs"), 2500}}))
                .succeeded());

        // A newer build than this one, which the shell offers as soon as it shows.
        QVERIFY(
            runTask(backend_->post(QStringLiteral("/test/publish-update"),
                                   QJsonObject{{QStringLiteral("version"), QStringLiteral("9.9.9")},
                                               {QStringLiteral("build"), 9999},
                                               {QStringLiteral("platform"),
                                                UpdateNotifier::updatePlatform()}}))
                .succeeded());

        auto app = start(service);
        QVERIFY(app);
        QTRY_VERIFY(app->showing(QStringLiteral("splashSpinner")));
        QVERIFY(app->showing(QStringLiteral("splashMark")));
        QVERIFY(!app->showing(QStringLiteral("storageError")));
        QTest::qWait(300);  // let the spinner draw a few frames
        screenshot(*app, QStringLiteral("splash"));

        AppRouter& router = app->providers.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/app"), 15000);
        QTRY_VERIFY(app->showing(QStringLiteral("mainShell")));
        QTRY_VERIFY(!app->showing(QStringLiteral("splash")));
        QVERIFY(app->showing(QStringLiteral("navigationBar")));
        const QStringList texts = app->visibleTexts();
        for (const char* tab : {"Home", "Servers", "Account"}) {
            QVERIFY2(texts.contains(QString::fromLatin1(tab)), qPrintable(texts.join(u'|')));
        }
        QTRY_VERIFY2(app->showing(QStringLiteral("updateCard")), qPrintable(app->describe()));
        QTRY_VERIFY2(
            app->visibleTexts().contains(QStringLiteral("Version 9.9.9 is ready to install.")),
            qPrintable(app->describe()));
        QVERIFY(app->visibleTexts().contains(QStringLiteral("Update")));
        QTest::qWait(300);
        screenshot(*app, QStringLiteral("main_shell"));
    }

    void withoutSecretServiceShowsTheKeystoreError_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("retry");
        QTest::newRow("English") << QStringList{QStringLiteral("en-GB")}
                                 << QStringLiteral("Couldn't open the keystore")
                                 << QStringLiteral("Retry");
        QTest::newRow("Spanish") << QStringList{QStringLiteral("es-AR")}
                                 << QStringLiteral("No se pudo abrir el almacén de claves")
                                 << QStringLiteral("Reintentar");
    }

    void withoutSecretServiceShowsTheKeystoreError() {
        QFETCH(QStringList, languages);
        QFETCH(QString, title);
        QFETCH(QString, retry);
        auto app = start(freshService(), languages);
        QVERIFY(app);
        SessionNotifier& session = app->providers.session();

        QTRY_VERIFY2_WITH_TIMEOUT(app->showing(QStringLiteral("storageError")),
                                  qPrintable(app->describe()), 15000);
        QVERIFY(!app->showing(QStringLiteral("splashSpinner")));
        QVERIFY(!session.state().storageErrorOrEmpty().isEmpty());
        const QStringList texts = app->visibleTexts();
        QVERIFY2(texts.contains(title), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(session.state().storageErrorOrEmpty()),
                 qPrintable(texts.join(u'|')));
        QCOMPARE(app->providers.router().location(), QStringLiteral("/"));
        QTest::qWait(300);
        screenshot(*app,
                   QStringLiteral("storage_error_") + QString::fromLatin1(QTest::currentDataTag()));

        QQuickItem* button = app->item(QStringLiteral("storageErrorRetry"));
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), retry);
        const QPointF centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(app->host.window(), Qt::LeftButton, {}, centre.toPoint());
        // At once, before the store answers again: the spinner, not the error.
        QVERIFY(app->showing(QStringLiteral("splashSpinner")));
        QVERIFY(!app->showing(QStringLiteral("storageError")));

        // Still no Secret Service, so the check fails again the same way.
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("storageError")), 15000);
    }
};

QTEST_MAIN(AppWindowTest)
#include "tst_app_window.moc"
