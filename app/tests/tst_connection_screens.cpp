// The home and servers screens in the app's real window under the X server, against the
// stand-in backend on loopback and a stand-in VPN engine that reports the stages a test asks
// for. The connect button is tapped with the mouse as a user would; what the screens show is
// read from the window. Each case writes its screenshots into ZEMORA_SCREENSHOT_DIR.

#include <QtQml/qqmlextensionplugin.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "app/zemora_app_host.h"
#include "core/config.h"
#include "l10n/active_localizations.h"
#include "router/app_router.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/app_window_probe.h"
#include "support/app_with_engine.h"
#include "support/devbackend_process.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/running_app.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"

// Links the statically built QML module into the test program. Nothing in this file refers to the
// plugin's symbols directly, so without this line the linker could drop it and the app's QML types
// would not be found at load time.
Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

// An address from a block reserved for documentation, so it belongs to no real host. The tests
// report it as the exit address along with the connected stage, and then look for it among the
// texts on screen.
const QString ip = QStringLiteral("203.0.113.7");

// The app with a stand-in engine that the test moves through the stages.
struct TestApp : AppWithEngine<FakeVpnEngine> {
    using AppWithEngine::AppWithEngine;

    // Gives a failing check its context: the engine stage held in the app state and every text the
    // window shows. Both values go into one arg() call, which fills the markers in a single pass,
    // so a percent sign in a visible text is not taken for a marker.
    QString describe() const {
        return QStringLiteral("stage %1; showing: %2")
            .arg(vpnStageName(providers.vpn().state().stage),
                 visibleTexts().join(QStringLiteral(" | ")));
    }
    // Switches tabs by setting the shell's index, not by a tap, so the shell has to be loaded
    // already. In these tests 0 is the home tab and 1 the servers tab.
    void showTab(int index) {
        item(QStringLiteral("mainShell"))->setProperty("currentIndex", index);
    }
    VpnStage stage() { return providers.vpn().state().stage; }
    // The card is on screen and marked as the choice.
    bool selected(const QString& card) const {
        // The null check comes first because a card may not exist at all. A card that is missing
        // or off screen counts as not selected, so a negative check alone does not prove that the
        // card is visible.
        QQuickItem* found = item(card);
        return found && onScreen(found) && found->property("selected").toBool();
    }
};

}  // namespace

// Qt Test runs the private slots as cases, with init() before and cleanup() after each one, and
// once per row where a slot has a matching _data slot. Each case builds its own app, while the
// backend process is shared by the whole run.
class ConnectionScreensTest : public QObject {
    Q_OBJECT

private:
    // Lives from initTestCase() to the end of the run. The store and the account number below are
    // replaced by init() for each case, so no case may rely on an account left by an earlier one.
    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<MemorySecureStore> store_;
    QString accountNumber_;

    void post(const QString& path, const QJsonObject& body) {
        // Blocks until the request is finished, so the backend has the change before the next line
        // of the test runs. A failed check here marks the case as failed but by default returns
        // only from this helper, and the caller carries on.
        const auto outcome = runTask(backend_->post(path, body));
        QVERIFY2(outcome.succeeded(), qPrintable(path + u' ' + outcome.describe()));
    }
    // The next answer of the backend to `method path`.
    void force(const char* method, const char* path, int status, const QJsonValue& body = {},
               int delayMs = 0) {
        // One call covers one request, and repeated calls line up behind each other:
        // failedServerListOffersRetry() queues eleven failures and then gets a normal answer to
        // the twelfth request.
        QJsonObject answer{{QStringLiteral("method"), QString::fromLatin1(method)},
                           {QStringLiteral("path"), QString::fromLatin1(path)},
                           {QStringLiteral("status"), status}};
        if (!body.isUndefined()) {
            answer.insert(QStringLiteral("body"), body);
        }
        // A delay of zero is left out of the request, so the backend sees the key only when a test
        // asks for a slow answer.
        if (delayMs > 0) {
            answer.insert(QStringLiteral("delayMs"), delayMs);
        }
        post(QStringLiteral("/test/next"), answer);
    }
    void changeAccount(const QJsonObject& change) {
        // Works on a copy so that the account number can be added to the caller's fields. A field
        // given as QJsonValue() stays in the object as a JSON null, which is how the cases below
        // take away paid time or the free plan.
        QJsonObject body = change;
        body.insert(QStringLiteral("accountNumber"), accountNumber_);
        post(QStringLiteral("/test/account"), body);
    }
    int requestsTo(const QString& path) {
        const auto outcome = runTask(backend_->get(QStringLiteral("/test/requests?path=") + path));
        // A failed query gives -1, which no real count can equal, so a check for an exact number
        // of requests cannot pass by accident when the log could not be read.
        return outcome.succeeded() ? int(outcome.value->toArray().size()) : -1;
    }

    static void screenshot(const TestApp& app, const QString& name) {
        QTest::qWait(700);  // let the colours and the glow settle
        QVERIFY2(app.screenshot(name), qPrintable(u"no screenshot "_qs + name));
    }

    // The app on the home tab with the stored account, once its status has been read.
    std::unique_ptr<TestApp> start(const QStringList& languages = {u"en-US"_qs}) {
        // Changes to the account that the first screen should show must be posted before this
        // point, because the app reads the status while starting. The app shares store_ with the
        // test, so the store has to outlive it.
        auto app = std::make_unique<TestApp>(*store_, backend_->baseUrl(), languages);
        // Mouse events need a window that is really on screen. Each failure in this function
        // returns null instead of failing the case, so every caller checks the result before using
        // it.
        if (!app->host.load() || !QTest::qWaitForWindowExposed(app->host.window())) {
            return nullptr;
        }
        // The two waits are separate because the home tab can be up before the account status has
        // arrived. Without the second one a test could tap a button whose view is about to change.
        // Each wait may take up to 15 seconds.
        if (!QTest::qWaitFor([&] { return app->showing(u"homeTab"_qs); }, 15000) ||
            !QTest::qWaitFor([&] { return app->providers.session().state().me.has_value(); },
                             15000)) {
            qWarning() << "the home screen did not show:" << app->describe();
            return nullptr;
        }
        return app;
    }

    // Connected through the button, as a user does it.
    void connectThroughTheButton(TestApp& app) {
        // The tap starts asynchronous work before the engine is asked to start, hence the wait.
        // The expected count of exactly one means this helper fits only an app whose engine has
        // not been started yet.
        app.click(u"connectButton"_qs);
        QTRY_VERIFY2(app.engine->started.size() == 1, qPrintable(app.describe()));
        QCOMPARE(app.stage(), VpnStage::connecting);
        app.engine->report(VpnStatus{VpnStage::verifying, {}, {}});
        app.engine->report(VpnStatus{VpnStage::connected, ip, {}});
        QTRY_COMPARE(app.text(u"statusPillText"_qs), u"CONNECTED"_qs);
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        // An empty base URL is the sign that the backend did not start. Failing here stops the
        // run, so the cases do not each time out against a missing server.
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    // A paid account whose device is registered, as after a first run.
    void init() {
        // Clears what the previous case left in the backend, including the request log, so counts
        // such as the eleven server list requests below start from zero.
        post(u"/test/reset"_qs, {});
        store_ = std::make_unique<MemorySecureStore>();
        // A short-lived client does the first run's work against the same store that the app gets
        // later. The order matters: the account must exist before a device can be registered to
        // it, and the app then starts as a returning user.
        BffClient client(*store_, backend_->baseUrl());
        QVERIFY(runTask(client.loadToken()).succeeded());
        const auto created = runTask(client.createAccount());
        QVERIFY2(created.succeeded(), qPrintable(created.describe()));
        accountNumber_ = created.value->accountNumber;
        QVERIFY(runTask(client.registerDevice()).succeeded());
        // Thirty days, 2,592,000 seconds from now. With no time left the home screen shows the
        // expired view in place of the connect button, and most cases here need the button.
        changeAccount({{u"expireInSec"_qs, 30 * 24 * 3600}});
    }

    // Runs after the test function has returned and its local app is destroyed, also when the case
    // failed, so the store is never removed under a running app.
    void cleanup() { store_.reset(); }

    // The button in every stage: a tap connects, busy stages take no tap and do not shrink,
    // a press dragged away does nothing, a tap with no internet disconnects.
    void connectButtonThroughTheStages() {
        auto app = start();
        QVERIFY(app);
        QCOMPARE(app->text(u"statusPillText"_qs), u"DISCONNECTED"_qs);
        QVERIFY(!app->showing(u"exitIpRow"_qs));
        QVERIFY(!app->showing(u"errorBlock"_qs));
        screenshot(*app, u"home_disconnected"_qs);

        // Pressed, dragged away and let go: nothing starts.
        QQuickWindow* window = app->host.window();
        // The centre is measured once, in window coordinates, and used again for the held press
        // during connecting, so that press relies on the button staying where it is.
        const QPoint centre = app->centreOf(u"connectButton"_qs);
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        // Ten moves of 16 pixels end 160 pixels to the right of the centre, the same point where
        // the button is let go. The window sees a continuous drag that leaves the disc.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, centre + QPoint(step * 16, 0));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre + QPoint(160, 0));
        // The disc has to return to full size after the drag. The fixed wait that follows gives a
        // connection started by mistake time to show up, since the absence of something cannot be
        // waited for.
        QTRY_COMPARE(app->item(u"connectDisc"_qs)->scale(), 1.0);
        QTest::qWait(300);
        QCOMPARE(app->stage(), VpnStage::disconnected);
        // Connecting begins with a request for the subscription, so a count of zero shows that the
        // drag did not even begin an attempt.
        QCOMPARE(requestsTo(u"/api/subscription"_qs), 0);

        app->click(u"connectButton"_qs);
        QTRY_VERIFY2(app->engine->started.size() == 1, qPrintable(app->describe()));
        QCOMPARE(app->stage(), VpnStage::connecting);
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"CONNECTING…"_qs);
        QVERIFY(app->showing(u"connectArc"_qs));
        screenshot(*app, u"home_connecting"_qs);

        // Busy: a held press neither shrinks the disc nor calls back.
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        // The press is held long enough for a shrink animation to become visible if the disc
        // reacted to it.
        QTest::qWait(450);
        QCOMPARE(app->item(u"connectDisc"_qs)->scale(), 1.0);
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
        QTest::qWait(200);
        // Both counters are checked because a tap taken during connecting could go wrong in two
        // ways: start a second tunnel or stop the first one.
        QCOMPARE(app->engine->started.size(), 1);
        QCOMPARE(app->engine->stopCalls, 0);

        app->engine->report(VpnStatus{VpnStage::verifying, {}, {}});
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"VERIFYING CONNECTION…"_qs);
        // The exit address row belongs to the connected stage alone. It is still hidden while the
        // connection is verified and goes away again when the internet is lost.
        QVERIFY(!app->showing(u"exitIpRow"_qs));
        app->engine->report(VpnStatus{VpnStage::connected, ip, {}});
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"CONNECTED"_qs);
        QTRY_VERIFY(app->showing(u"exitIpRow"_qs));
        QVERIFY2(app->visibleTexts().contains(ip), qPrintable(app->describe()));
        QVERIFY(app->showing(u"connectGlow"_qs));
        screenshot(*app, u"home_connected"_qs);

        app->engine->report(VpnStatus{VpnStage::noInternet, {}, {}});
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"CONNECTED — NO INTERNET"_qs);
        QVERIFY(!app->showing(u"exitIpRow"_qs));
        screenshot(*app, u"home_noInternet"_qs);

        app->click(u"connectButton"_qs);
        // With no internet the tunnel still counts as up, so the tap asks the engine to stop and
        // does not start it again. The stage then stays at disconnecting because the test reports
        // nothing further, which leaves a busy stage for the next tap.
        QTRY_COMPARE(app->engine->stopCalls, 1);
        QCOMPARE(app->engine->started.size(), 1);
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"DISCONNECTING…"_qs);
        // Busy again: this tap is ignored too.
        app->click(u"connectButton"_qs);
        QTest::qWait(200);
        QCOMPARE(app->engine->stopCalls, 1);
        QCOMPARE(app->engine->started.size(), 1);
    }

    // The device limit: the backend asks to register this device again and refuses it. The
    // error block names the limit and offers "Manage devices"; a tap refreshes the account
    // status and connects again.
    void errorRefreshesAndConnects() {
        auto app = start();
        QVERIFY(app);
        // Queued after start() so that nothing the app requests while starting can use up these
        // answers. The tap then runs the chain: the subscription is refused with
        // device_not_registered, the app tries to register the device, and that is refused with
        // device_limit_reached.
        force("GET", "/api/subscription", 409,
              QJsonObject{{u"message"_qs, u"device_not_registered"_qs}});
        force("POST", "/api/devices", 409,
              QJsonObject{{u"message"_qs, u"device_limit_reached"_qs}, {u"limit"_qs, 5}});
        app->click(u"connectButton"_qs);
        // The error comes only after two requests, one after the other, so this wait gets ten
        // seconds where the macro's default is five.
        QTRY_COMPARE_WITH_TIMEOUT(app->stage(), VpnStage::error, 10000);
        // The state keeps the raw code and the screen turns it into a sentence, so the two are
        // checked separately.
        QCOMPARE(*app->providers.vpn().state().error, u"device_limit_reached"_qs);
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"CONNECTION ERROR"_qs);
        QTRY_VERIFY(app->showing(u"errorBlock"_qs));
        QCOMPARE(app->text(u"errorMessage"_qs),
                 u"Your account reached its device limit. Free up a device to connect from "
                 u"here."_qs);
        QVERIFY(app->showing(u"manageDevices"_qs));
        screenshot(*app, u"home_error_device_limit"_qs);

        // Read before the tap, so the later comparison sees only new status reads. It asks for
        // more, not for exactly one more, because the app may read the status again for other
        // reasons.
        const int statusReads = requestsTo(u"/api/me"_qs);
        app->click(u"connectButton"_qs);
        // The forced answers were each good for one request, so this attempt gets normal ones. A
        // count of one also shows that the failed attempt never reached the engine.
        QTRY_VERIFY2(app->engine->started.size() == 1, qPrintable(app->describe()));
        QTRY_VERIFY(requestsTo(u"/api/me"_qs) > statusReads);
        QTRY_VERIFY(!app->showing(u"errorBlock"_qs));

        // "Manage devices" opens the devices screen over the shell.
        app->engine->report(VpnStatus{VpnStage::error, {}, u"device_limit_reached"_qs});
        // The same code reported by the engine brings the button back, so the offer depends on the
        // error's text and not on which step produced it.
        QTRY_VERIFY(app->showing(u"manageDevices"_qs));
        app->click(u"manageDevices"_qs);
        QTRY_COMPARE(app->providers.router().location(), u"/app/devices"_qs);
    }

    void errorMessagesInTheBlock_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        // The number is taken out of the code and put into the sentence: throttled:15 becomes
        // "Wait 15s". The next row covers a text the app has no translation for, which is shown
        // unchanged.
        QTest::newRow("throttled") << u"throttled:15"_qs << u"Wait 15s and try again."_qs;
        QTest::newRow("a failure's own text")
            << u"The tunnel program stopped."_qs << u"The tunnel program stopped."_qs;
    }

    void errorMessagesInTheBlock() {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        auto app = start();
        QVERIFY(app);
        // The engine was never started here. The home screen follows the reported status alone, so
        // a test can put it into any stage without a tap.
        app->engine->report(VpnStatus{VpnStage::error, {}, error});
        QTRY_COMPARE(app->text(u"errorMessage"_qs), shown);
        QVERIFY(app->showing(u"errorBlock"_qs));
        QVERIFY(!app->showing(u"manageDevices"_qs));
    }

    void adblockSnackBarOnlyWhileATunnelIsUp() {
        auto app = start();
        QVERIFY(app);
        app->click(u"adblockSwitch"_qs);
        QTRY_VERIFY(app->providers.vpn().state().adblockEnabled);
        // The setting is saved as the text "1" under its key. Reading it from the test's own store
        // shows that the choice was written and not just held in the state.
        QTRY_COMPARE(store_->value(VpnNotifier::adblockEnabledKey), std::optional(u"1"_qs));
        QTRY_VERIFY(app->item(u"adblockSwitch"_qs)->property("checked").toBool());
        QTest::qWait(300);
        QVERIFY(!app->showing(u"snackBarText"_qs));

        connectThroughTheButton(*app);
        app->click(u"adblockSwitch"_qs);
        QTRY_VERIFY(!app->providers.vpn().state().adblockEnabled);
        QTRY_VERIFY(app->showing(u"snackBarText"_qs));
        QCOMPARE(app->text(u"snackBarText"_qs), u"Reconnect to apply the change."_qs);
        // The running tunnel keeps the configuration it was started with.
        QCOMPARE(app->engine->started.size(), 1);
        QCOMPARE(app->engine->stopCalls, 0);
    }

    void adblockSnackBarWithoutInternetInSpanish() {
        auto app = start({u"es-ES"_qs});
        QVERIFY(app);
        // No tap is needed to bring the tunnel up. The case shows that a tunnel without internet
        // also counts as one that a reconnect would change.
        app->engine->report(VpnStatus{VpnStage::noInternet, {}, {}});
        QTRY_COMPARE(app->text(u"statusPillText"_qs), u"CONECTADO — SIN INTERNET"_qs);
        app->click(u"adblockSwitch"_qs);
        QTRY_VERIFY(app->showing(u"snackBarText"_qs));
        QCOMPARE(app->text(u"snackBarText"_qs), u"Reconéctate para aplicar el cambio."_qs);
    }

    // A server picked while connected: the tunnel runs on untouched, the screen says that a
    // reconnect applies the choice, and the home screen's "Server" row keeps the location the
    // tunnel uses until then.
    void pickAServerWhileConnected() {
        auto app = start();
        QVERIFY(app);
        connectThroughTheButton(*app);
        app->showTab(1);
        QTRY_VERIFY2(app->showing(u"serversList"_qs), qPrintable(app->describe()));
        // The list is dereferenced only after its view is on screen, which means the fetch has
        // finished. The copy keeps the picked server valid for the rest of the case.
        const QList<ServerInfo> servers = *app->providers.servers().value();
        QVERIFY(servers.size() >= 2);
        QTRY_VERIFY(app->selected(u"automaticCard"_qs));
        const ServerInfo picked = servers[1];
        const QString card = u"server:"_qs + picked.id;
        QTRY_VERIFY(app->showing(card));
        app->click(card);
        QTRY_VERIFY(app->selected(card));
        QVERIFY(!app->selected(u"automaticCard"_qs));
        // The choice is stored at once, while the stage and both engine counters stay as they
        // were: picking a server never restarts a running tunnel.
        QCOMPARE(app->providers.vpn().state().server->id, picked.id);
        QCOMPARE(app->stage(), VpnStage::connected);
        QCOMPARE(app->engine->started.size(), 1);
        QCOMPARE(app->engine->stopCalls, 0);
        QTRY_VERIFY(app->showing(u"snackBarText"_qs));
        QCOMPARE(app->text(u"snackBarText"_qs), u"Reconnect to apply the change."_qs);
        screenshot(*app, u"servers_selected"_qs);

        app->showTab(0);
        QTRY_VERIFY(app->showing(u"serverRow"_qs));
        // The state already names the picked server, yet the row reads "Automatic", because it
        // shows what the running tunnel was started with.
        QCOMPARE(app->item(u"serverRow"_qs)->property("value").toString(), u"Automatic"_qs);

        // Back to automatic, the tunnel's own: nothing to reconnect for.
        app->showTab(1);
        QTRY_VERIFY(app->showing(u"automaticCard"_qs));
        // The message from the first pick must be gone before the next tap. Otherwise the check
        // further down could not tell an old message from a new one.
        QTRY_VERIFY(!app->showing(u"snackBarText"_qs));
        app->click(u"automaticCard"_qs);
        // Automatic is represented by no server at all, not by a special entry in the list.
        QTRY_VERIFY(!app->providers.vpn().state().server.has_value());
        QTRY_VERIFY(!app->selected(card));
        QTest::qWait(300);
        QVERIFY(!app->showing(u"snackBarText"_qs));

        // Once disconnected the row shows the choice again, ready for the next connection.
        app->click(card);
        QTRY_VERIFY(app->selected(card));
        app->showTab(0);
        app->click(u"connectButton"_qs);
        // The tunnel is still up, so this tap disconnects. The row changes only after the engine
        // reports disconnected, and then shows the flag, a space and the city of the picked
        // server.
        QTRY_COMPARE(app->engine->stopCalls, 1);
        app->engine->report(VpnStatus{VpnStage::disconnected, {}, {}});
        QTRY_COMPARE(app->item(u"serverRow"_qs)->property("value").toString(),
                     picked.flagEmoji() + u' ' + picked.city);
    }

    void serversAndHomeInSpanish() {
        auto app = start({u"es-ES"_qs});
        QVERIFY(app);
        connectThroughTheButtonInSpanish(*app);
        screenshot(*app, u"home_connected_es"_qs);
        app->showTab(1);
        QTRY_VERIFY(app->showing(u"serversList"_qs));
        QVERIFY(app->visibleTexts().contains(u"Automático"_qs));
        const QList<ServerInfo> servers = *app->providers.servers().value();
        app->click(u"server:"_qs + servers[0].id);
        QTRY_VERIFY(app->providers.vpn().state().server.has_value());
        QTRY_VERIFY(app->showing(u"snackBarText"_qs));
        QCOMPARE(app->text(u"snackBarText"_qs), u"Reconéctate para aplicar el cambio."_qs);
        screenshot(*app, u"servers_selected_es"_qs);
        app->showTab(0);
        QTRY_VERIFY(app->showing(u"serverRow"_qs));
        QCOMPARE(app->item(u"serverRow"_qs)->property("value").toString(), u"Automático"_qs);
    }

    void emptyServerListShowsOnlyTheAutomaticCard() {
        // Queued before start() so that the app's first read of the list gets the empty answer.
        force("GET", "/api/servers", 200, QJsonObject{{u"servers"_qs, QJsonArray()}});
        auto app = start();
        QVERIFY(app);
        app->showTab(1);
        QTRY_VERIFY(app->showing(u"serversList"_qs));
        QVERIFY(app->showing(u"automaticCard"_qs));
        // The automatic card is not part of the list's count, so the count can be 0 while the card
        // is visible. An empty answer is a success, which is why no retry is offered.
        QCOMPARE(app->item(u"serversList"_qs)->property("count").toInt(), 0);
        QVERIFY(!app->showing(u"serversRetry"_qs));
    }

    // The list's own retries come first, with the spinner; once they are spent, only
    // "Retry", which fetches the list again.
    void failedServerListOffersRetry() {
        // The bounds include both ends, so eleven failures are queued: one for the first request
        // and ten for the automatic retries. One fewer would let the last retry succeed, and
        // "Retry" would never appear.
        for (int attempt = 0; attempt <= 10; ++attempt) {
            force("GET", "/api/servers", 500, QJsonObject{{u"message"_qs, u"boom"_qs}});
        }
        auto app = start();
        QVERIFY(app);
        app->showTab(1);
        QTRY_VERIFY(app->showing(u"serversLoading"_qs));
        QVERIFY(!app->showing(u"serversRetry"_qs));
        // Run the retry waits on the app's clock, one at a time as each failure arrives.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro evaluates the lambda again on each poll, so every pass releases one
                // pending wait on the virtual clock and then looks for the button. The retries
                // take no real waiting time beyond the requests themselves.
                app->clock.fireNext();
                return app->showing(u"serversRetry"_qs);
            }(),
            30000);
        // Exactly the queued number. It shows that the automatic retries stopped there, so the tap
        // on "Retry" is the request that finds the backend answering normally.
        QCOMPARE(requestsTo(u"/api/servers"_qs), 11);
        QVERIFY(!app->showing(u"serversLoading"_qs));
        QVERIFY(!app->showing(u"serversList"_qs));
        QCOMPARE(app->text(u"serversRetry"_qs), u"Retry"_qs);
        QVERIFY(!app->visibleTexts().contains(u"boom"_qs));

        app->click(u"serversRetry"_qs);
        QTRY_VERIFY(app->showing(u"serversList"_qs));
        QVERIFY(app->item(u"serversList"_qs)->property("count").toInt() > 0);
    }

    // The service's known failures in the user's language, its own words kept below them.
    void serviceFailures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("screenshot");
        const QStringList en{u"en-US"_qs};
        const QStringList es{u"es-ES"_qs};
        // The expected message of the first row is the failure itself, so nothing is left to add
        // as a detail. The Spanish row has none either, although its message is translated.
        const QString notRunning =
            u"The Zemora VPN service is not running. Install it once from a terminal: "
            u"sudo /usr/lib/zemora/service/zemora-service install"_qs;
        const QString missing =
            u"Bad state: sing-box not found beside the service: No such file or directory"_qs;
        const QString refused = u"Bad state: unsafe config: outbounds[0].type: not allowed"_qs;
        // Three lines, so these rows also check that the line breaks survive when the text is
        // repeated in the detail.
        const QString died = u"the tunnel stopped\nFATAL lost the node\nexit status 1"_qs;
        QTest::newRow("not running")
            << notRunning << en << notRunning << false << u"home_error_service_not_running"_qs;
        QTest::newRow("not running, Spanish")
            << notRunning << es
            << u"El servicio de Zemora VPN no está en marcha. Instálalo una vez desde una "
               u"terminal: sudo /usr/lib/zemora/service/zemora-service install"_qs
            << false << u"home_error_service_not_running_es"_qs;
        QTest::newRow("program missing")
            << missing << en
            << u"The service can't find the tunnel program (sing-box). Put it beside the "
               u"service, then connect again."_qs
            << true << u"home_error_program_missing"_qs;
        QTest::newRow("program missing, Spanish")
            << missing << es
            << u"El servicio no encuentra el programa del túnel (sing-box). Ponlo junto al "
               u"servicio y vuelve a conectarte."_qs
            << true << u"home_error_program_missing_es"_qs;
        QTest::newRow("configuration refused")
            << refused << en
            << u"The service refused this connection's settings. Try again later or pick "
               u"another server."_qs
            << true << u"home_error_config_refused"_qs;
        QTest::newRow("configuration refused, Spanish")
            << refused << es
            << u"El servicio rechazó la configuración de esta conexión. Inténtalo más tarde o "
               u"elige otro servidor."_qs
            << true << u"home_error_config_refused_es"_qs;
        QTest::newRow("tunnel died") << died << en
                                     << u"The tunnel stopped unexpectedly. Connect again to "
                                        u"retry."_qs
                                     << true << u"home_error_tunnel_stopped"_qs;
        QTest::newRow("tunnel died, Spanish")
            << died << es
            << u"El túnel se detuvo inesperadamente. Vuelve a conectarte para reintentarlo."_qs
            << true << u"home_error_tunnel_stopped_es"_qs;
    }

    void serviceFailures() {
        QFETCH(QString, failure);
        QFETCH(QStringList, languages);
        QFETCH(QString, message);
        QFETCH(bool, detail);
        QFETCH(QString, screenshot);
        auto app = start(languages);
        QVERIFY(app);
        app->engine->report(VpnStatus{VpnStage::error, {}, failure});
        QTRY_VERIFY(app->showing(u"errorBlock"_qs));
        QCOMPARE(app->text(u"errorMessage"_qs), message);
        // Compared in both directions: the detail must appear where a row expects it and stay
        // hidden where it does not.
        QCOMPARE(app->showing(u"errorDetail"_qs), detail);
        if (detail) {
            const QString heading = languages.first().startsWith(u"es")
                                        ? u"Detalles para el soporte:"_qs
                                        : u"Details for support:"_qs;
            // The failure stays in its own words under a translated heading, whatever the language
            // of the app.
            QCOMPARE(app->text(u"errorDetail"_qs), heading + u'\n' + failure);
        }
        // The column variable has the same name as the helper and hides it, so the call has to go
        // through this.
        this->screenshot(*app, screenshot);
    }

    // Top up with no browser to open: the home screen says so, as the account screen does.
    void topUpWithoutABrowser_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("message");
        QTest::newRow("en") << QStringList{u"en-US"_qs} << u"Couldn't open the browser."_qs;
        QTest::newRow("es") << QStringList{u"es-ES"_qs} << u"No se pudo abrir el navegador."_qs;
    }

    void topUpWithoutABrowser() {
        QFETCH(QStringList, languages);
        QFETCH(QString, message);
        // A null expiry leaves the account without paid time, which is the state in which the home
        // screen offers the top-up.
        changeAccount({{u"expireInSec"_qs, QJsonValue()}});
        auto app = start(languages);
        QVERIFY(app);
        QTRY_VERIFY2(app->showing(u"topUp"_qs), qPrintable(app->describe()));
        // Nothing on the search path opens a browser.
        QTemporaryDir empty;
        // The search path is restored directly after the click and before its result is checked. A
        // failed check returns from the function, and the later cases in this process would then
        // run with the empty path.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", empty.path().toUtf8());
        const bool clicked = app->click(u"topUp"_qs);
        qputenv("PATH", path);
        QVERIFY(clicked);
        QTRY_VERIFY(app->showing(u"snackBarText"_qs));
        QCOMPARE(app->text(u"snackBarText"_qs), message);
        // The first two letters of the language complete the file name, so the rows write
        // home_topup_no_browser_en and home_topup_no_browser_es without overwriting each other.
        screenshot(*app, u"home_topup_no_browser_"_qs + languages.first().left(2));
    }

    void expiredView_data() {
        QTest::addColumn<QJsonValue>("freePlan");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("offer");
        QTest::addColumn<bool>("comeBack");
        QTest::addColumn<QString>("screenshot");
        const QStringList en{u"en-US"_qs};
        // A null plan means the account never had one, so the offer is to claim it. An empty offer
        // in a later row means that no offer button may be shown.
        QTest::newRow("no free plan") << QJsonValue() << en << u"Get 1 GB free with Telegram"_qs
                                      << false << u"expired_claim"_qs;
        // The period ended 3600 seconds ago, one hour, so the plan can be renewed.
        QTest::newRow("free period over")
            << QJsonValue(QJsonObject{{u"periodEndInSec"_qs, -3600}}) << en
            << u"Renew the free plan with Telegram"_qs << false << u"expired_renew"_qs;
        // All 1024 of 1024 bytes are used and the period runs for ten more days. There is nothing
        // to claim or renew yet, so the view names the day to come back.
        QTest::newRow("free plan used up")
            << QJsonValue(QJsonObject{{u"periodEndInSec"_qs, 10 * 24 * 3600},
                                      {u"byteLimit"_qs, 1024},
                                      {u"bytesUsed"_qs, 1024}})
            << en << QString() << true << u"expired_comeback"_qs;
        QTest::newRow("free plan used up, Spanish")
            << QJsonValue(QJsonObject{{u"periodEndInSec"_qs, 10 * 24 * 3600},
                                      {u"byteLimit"_qs, 1024},
                                      {u"bytesUsed"_qs, 1024}})
            << QStringList{u"es-ES"_qs} << QString() << true << u"expired_comeback_es"_qs;
    }

    void expiredView() {
        QFETCH(QJsonValue, freePlan);
        QFETCH(QStringList, languages);
        QFETCH(QString, offer);
        QFETCH(bool, comeBack);
        QFETCH(QString, screenshot);
        changeAccount({{u"expireInSec"_qs, QJsonValue()}, {u"freePlan"_qs, freePlan}});
        auto app = start(languages);
        QVERIFY(app);
        QTRY_VERIFY2(app->showing(u"expiredView"_qs), qPrintable(app->describe()));
        // The expired view takes the place of the connect view, so the two must never be on screen
        // together.
        QVERIFY(!app->showing(u"connectView"_qs));
        QCOMPARE(app->showing(u"freePlanOffer"_qs), !offer.isEmpty());
        if (!offer.isEmpty()) {
            QCOMPARE(app->text(u"freePlanOffer"_qs), offer);
        }
        QCOMPARE(app->showing(u"comeBackNote"_qs), comeBack);
        if (comeBack) {
            // Only the rows with a used-up plan get here, so the plan is present. Its end is read
            // from the app's state because the backend derives it from the moment it runs, and the
            // app's own date format is used, so the case checks the sentence around the date.
            const MeFreePlan plan = *app->providers.session().state().me->freePlan;
            const QString date = app->host.l10n().texts()->shortDate(plan.periodEnd);
            const QString note =
                languages.first().startsWith(u"es")
                    ? u"Plan gratis agotado — vuelve el "_qs + date + u" o añade tiempo."_qs
                    : u"Free plan used up — come back on "_qs + date + u" or add time."_qs;
            QCOMPARE(app->text(u"comeBackNote"_qs), note);
        }
        this->screenshot(*app, screenshot);
    }

private:
    void connectThroughTheButtonInSpanish(TestApp& app) {
        // Goes straight from connecting to connected, without the verifying stage. The screen
        // follows whichever stage is reported last, and the pill is compared with its Spanish
        // text.
        app.click(u"connectButton"_qs);
        QTRY_VERIFY2(app.engine->started.size() == 1, qPrintable(app.describe()));
        app.engine->report(VpnStatus{VpnStage::connected, ip, {}});
        QTRY_COMPARE(app.text(u"statusPillText"_qs), u"CONECTADO"_qs);
    }
};

// Supplies main(), which creates the Qt application before the cases run. The generated moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(ConnectionScreensTest)
#include "tst_connection_screens.moc"
