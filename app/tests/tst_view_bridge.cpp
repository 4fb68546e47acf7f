// What the views reach of the app through the `App` singleton, read the way a view reads it:
// a QML object binds to each holder's published state, the asynchronous values and an
// action, and the test changes the app underneath and watches the bindings follow.

#include <QtQml/qqmlextensionplugin.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/app_scope.h"
#include "l10n/active_localizations.h"
#include "state/locale_controller.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

// A view that binds to everything the screens bind to. Its `created` and `failure` record
// what the action answered; a success also pushes a screen, as a real screen would.
const QByteArray bindingView = R"(
import QtQml
import Zemora

QtObject {
    readonly property bool bootstrapping: App.session.state.bootstrapping
    readonly property bool authenticated: App.session.state.authenticated
    readonly property string accountNumber: App.session.state.accountNumber
    readonly property bool hasMe: App.session.state.hasMe
    readonly property int stage: App.vpn.state.stage
    readonly property bool adblock: App.vpn.state.adblockEnabled
    readonly property string egressIp: App.vpn.state.egressIp
    readonly property string serverId: App.vpn.state.server.id
    readonly property int updatePhase: App.update.state.phase
    readonly property string updateVersion: App.update.state.version
    readonly property string language: App.locale.languageCode
    readonly property string homeTab: App.l10n.texts.tabHome
    readonly property int serverCount: App.servers.hasValue ? App.servers.value.length : -1
    readonly property string firstCity: serverCount > 0 ? App.servers.value[0].city : ""
    readonly property string version: App.appVersion.hasValue ? App.appVersion.value : ""
    readonly property DevicesWatch devices: DevicesWatch {}
    readonly property int deviceCount: devices.hasValue ? devices.value.devices.length : -1
    readonly property SessionAction action: SessionAction {
        onSucceeded: (result) => {
            created = result.accountNumber ?? "";
            App.router.push("/app/devices");
        }
        onFailed: (text) => failure = text
    }
    readonly property bool busy: action.busy
    property string created
    property string failure

    function chooseFirstServer() { App.vpn.selectServerInBackground(App.servers.value[0]); }
    function speakSpanish() { App.locale.setLanguage("es"); }
    function retryServers() { App.servers.retry(); }
    function retryDevices() { devices.invalidate(); }
}
)";

}  // namespace

class ViewBridgeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<MemorySecureStore> store_;
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<Providers> providers_;
    FakeVpnEngine* engine_ = nullptr;
    std::unique_ptr<ActiveLocalizations> l10n_;
    std::unique_ptr<AppScope> scope_;
    std::unique_ptr<QQmlEngine> qml_;

    std::unique_ptr<QObject> load(const QByteArray& source) {
        QQmlComponent component(qml_.get());
        component.setData(source, QUrl(QStringLiteral("qrc:/bridge-test.qml")));
        std::unique_ptr<QObject> view(component.create());
        if (!view) {
            qWarning("%s", qPrintable(component.errorString()));
        }
        return view;
    }

    static QVariant read(const QObject& view, const char* name) { return view.property(name); }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    void init() {
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
        store_ = std::make_unique<MemorySecureStore>();
        clock_ = std::make_unique<VirtualClock>();
        AppConfig config = AppConfig::builtIn();
        config.bffBaseUrl = backend_->baseUrl();
        providers_ = std::make_unique<Providers>(*store_, *clock_, config, [this] {
            auto engine = std::make_unique<FakeVpnEngine>();
            engine_ = engine.get();
            return engine;
        });
        l10n_ = std::make_unique<ActiveLocalizations>(providers_->locale(),
                                                      QStringList{QStringLiteral("en-US")});
        scope_ = std::make_unique<AppScope>(*providers_, *l10n_);
        qml_ = std::make_unique<QQmlEngine>();
        scope_->attachTo(*qml_);
    }

    void cleanup() {
        qml_.reset();
        scope_.reset();
        l10n_.reset();
        providers_.reset();
        clock_.reset();
        store_.reset();
    }

    void bindingsFollowEveryPublishedState() {
        const std::unique_ptr<QObject> view = load(bindingView);
        QVERIFY(view);

        // The session: the start-up check ends signed out, then an action signs in.
        QTRY_COMPARE(read(*view, "bootstrapping").toBool(), false);
        QCOMPARE(read(*view, "authenticated").toBool(), false);
        QVERIFY(
            QMetaObject::invokeMethod(read(*view, "action").value<QObject*>(), "createAccount"));
        QCOMPARE(read(*view, "busy").toBool(), true);
        QTRY_COMPARE(read(*view, "busy").toBool(), false);
        QCOMPARE(read(*view, "failure").toString(), QString());
        const QString number = read(*view, "created").toString();
        QCOMPARE(number.size(), 16);
        QTRY_COMPARE(read(*view, "authenticated").toBool(), true);
        QCOMPARE(read(*view, "accountNumber").toString(), number);
        QCOMPARE(read(*view, "hasMe").toBool(), true);
        // The view's own reaction to the success ran.
        QTRY_COMPARE(providers_->router().location(), QStringLiteral("/app/devices"));

        // The asynchronous values: the servers list (read while signed out, so it is asked
        // for again, as a view's "Retry" does), the version, the devices.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "retryServers"));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "retryDevices"));
        QTRY_VERIFY(read(*view, "serverCount").toInt() > 0);
        QVERIFY(!read(*view, "firstCity").toString().isEmpty());
        QTRY_COMPARE(read(*view, "version").toString(), appVersionText(appInfoOfThisBuild()));
        QTRY_VERIFY(read(*view, "deviceCount").toInt() >= 0);
        QCOMPARE(read(*view, "deviceCount").toInt(),
                 providers_->devices()->value()->devices.size());

        // The tunnel: a choice made from the view, a flag and a stage from underneath.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "chooseFirstServer"));
        QTRY_VERIFY(!read(*view, "serverId").toString().isEmpty());
        QCOMPARE(read(*view, "serverId").toString(), providers_->servers().value()->first().id);
        providers_->vpn().setAdblockInBackground(true);
        QTRY_COMPARE(read(*view, "adblock").toBool(), true);
        engine_->report({VpnStage::connected, QStringLiteral("203.0.113.9"), std::nullopt});
        QCOMPARE(read(*view, "stage").toInt(), int(VpnStage::connected));
        QCOMPARE(read(*view, "egressIp").toString(), QStringLiteral("203.0.113.9"));

        // The update: an offer of a newer build.
        const QJsonObject update{{QStringLiteral("version"), QStringLiteral("9.9.9")},
                                 {QStringLiteral("build"), 999},
                                 {QStringLiteral("platform"), UpdateNotifier::updatePlatform()},
                                 {QStringLiteral("content"), QStringLiteral("installer")}};
        QVERIFY(
            runTask(backend_->post(QStringLiteral("/test/publish-update"), update)).succeeded());
        providers_->update().checkInBackground();
        QTRY_COMPARE(read(*view, "updatePhase").toInt(), int(UpdatePhase::available));
        QCOMPARE(read(*view, "updateVersion").toString(), QStringLiteral("9.9.9"));

        // The language, chosen from the view: every text follows at once.
        QCOMPARE(read(*view, "homeTab").toString(), QStringLiteral("Home"));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "speakSpanish"));
        QCOMPARE(read(*view, "language").toString(), QStringLiteral("es"));
        QCOMPARE(read(*view, "homeTab").toString(), QStringLiteral("Inicio"));
        QTRY_COMPARE(store_->value(LocaleController::localeOverrideKey),
                     std::optional<QString>(QStringLiteral("es")));

        // A failure arrives as the text of the active language.
        QVERIFY(QMetaObject::invokeMethod(read(*view, "action").value<QObject*>(),
                                          "loginWithNumber",
                                          Q_ARG(QString, QStringLiteral("0000000000000000"))));
        QTRY_COMPARE(read(*view, "failure").toString(),
                     QStringLiteral("Número de cuenta no válido"));
        QCOMPARE(read(*view, "busy").toBool(), false);
    }

    // The devices are kept while a view watches them and let go with the last watch; the
    // next watch fetches them anew.
    void devicesAreReleasedWithTheLastWatch() {
        const QByteArray watchingView = R"(
import QtQml
import Zemora
QtObject { readonly property DevicesWatch devices: DevicesWatch {} }
)";
        std::unique_ptr<QObject> first = load(watchingView);
        std::unique_ptr<QObject> second = load(watchingView);
        QVERIFY(first && second);
        const std::weak_ptr<AsyncValue<DevicesResponse>> shared = providers_->devices();
        QVERIFY(!shared.expired());

        first.reset();
        QVERIFY2(!shared.expired(), "one watch remains");
        second.reset();
        QVERIFY2(shared.expired(), "no watch remains");
    }

    // A view that is gone when its operation ends hears nothing of it: it neither navigates
    // nor updates, while the operation itself still completes in the app.
    void goneViewNeitherNavigatesNorUpdates() {
        std::unique_ptr<QObject> view = load(bindingView);
        QVERIFY(view);
        QTRY_COMPARE(providers_->session().state().bootstrapping, false);
        QObject* action = read(*view, "action").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(action, "createAccount"));
        view.reset();

        QTRY_VERIFY(providers_->session().state().authenticated);
        QVERIFY(runTask(providers_->session().settled()).succeeded());
        QCOMPARE(providers_->router().location(), QStringLiteral("/app"));
    }

    void busyActionTurnsAwayASecondOperation() {
        const std::unique_ptr<QObject> view = load(bindingView);
        QVERIFY(view);
        QTRY_COMPARE(read(*view, "bootstrapping").toBool(), false);
        QObject* action = read(*view, "action").value<QObject*>();
        bool first = false;
        bool second = true;
        QVERIFY(QMetaObject::invokeMethod(action, "createAccount", Q_RETURN_ARG(bool, first)));
        QVERIFY(QMetaObject::invokeMethod(action, "createAccount", Q_RETURN_ARG(bool, second)));
        QVERIFY(first);
        QVERIFY(!second);
        QTRY_COMPARE(read(*view, "busy").toBool(), false);
    }
};

QTEST_MAIN(ViewBridgeTest)
#include "tst_view_bridge.moc"
