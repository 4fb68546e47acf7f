// The VPN state holder: its transitions, the error codes, and the stored choices. The
// backend is a scripted server on loopback; the engine is a fake that reports what the test
// says.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "state/vpn_notifier.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/scripted_http_server.h"
#include "support/seeded_identity.h"
#include "support/task_runner.h"
#include "vpn/service_unavailable_exception.h"

// Drives the VPN state holder through connecting, disconnecting, engine events and restarts, and
// checks the state it shows, the requests it sends, the calls it makes on the engine and what it
// stores. Input comes from three sides: replies queued on the backend in the order they will be
// asked for, reports sent through the fake engine, and values put into the in-memory store. The
// store has to be filled before a holder is built, because stored choices are read at
// construction; building a second holder on the same store stands for the next run of the app.
Q_DECLARE_METATYPE(VpnStage)

namespace {

// Unsorted and with a repeated key, as a re-encoding would not leave it.
const QByteArray tunnelConfig = R"({"outbounds":[],"log":{"level":"warn"},"log":{"level":"info"}})";

// Finds a stage by comparing names over the values 0 to `error`, so it relies on `error` being the
// highest value and on no gaps below it. A misspelled name in a table row aborts the run instead
// of passing as some other stage.
VpnStage stageNamed(const QString& name) {
    for (int value = 0; value <= int(VpnStage::error); ++value) {
        if (vpnStageName(VpnStage(value)) == name) {
            return VpnStage(value);
        }
    }
    qFatal("no stage %s", qPrintable(name));
}

}  // namespace

class VpnNotifierTest : public QObject {
    Q_OBJECT

private:
    // Declared in the order of dependence, so that even without `cleanup` the holder would be
    // destroyed before the engine, client and store it refers to.
    std::unique_ptr<MemorySecureStore> store_;
    std::unique_ptr<ScriptedHttpServer> backend_;
    std::unique_ptr<BffClient> client_;
    std::unique_ptr<FakeVpnEngine> engine_;
    std::unique_ptr<VpnNotifier> notifier_;

    // The new holder is built before the old one is destroyed, on the same store, client and
    // engine. Counters on the engine therefore run on across both.
    void makeNotifier() { notifier_ = std::make_unique<VpnNotifier>(*engine_, *client_, *store_); }

    // Puts the holder into `stage` the way the engine would.
    void bringTo(VpnStage stage) {
        // A connected report carries an address and an error report a message, as later checks
        // need: the row "error, disconnect" expects to find "old failure" still there.
        engine_->report(VpnStatus{
            stage,
            stage == VpnStage::connected ? std::optional<QString>(QStringLiteral("198.51.100.4"))
                                         : std::nullopt,
            stage == VpnStage::error ? std::optional<QString>(QStringLiteral("old failure"))
                                     : std::nullopt});
        QCOMPARE(notifier_->state().stage, stage);
    }

    // Counts by path, so that a request to another endpoint, such as a device registration, does
    // not change the number.
    int subscriptionRequests() const {
        int count = 0;
        for (const RecordedRequest& request : backend_->requests()) {
            count += request.path == QStringLiteral("/api/subscription") ? 1 : 0;
        }
        return count;
    }

private slots:
    // The order is fixed: the identity must be in the store before the client loads its token from
    // it, and the holder comes last because it takes the engine, client and store by reference and
    // calls the engine while being built.
    void init() {
        store_ = std::make_unique<MemorySecureStore>();
        seeded::intoStore(*store_);
        backend_ = std::make_unique<ScriptedHttpServer>();
        client_ = std::make_unique<BffClient>(*store_, backend_->baseUrl());
        QVERIFY(runTask(client_->loadToken()).succeeded());
        engine_ = std::make_unique<FakeVpnEngine>();
        makeNotifier();
    }

    // Takes everything down in the reverse order of `init`, so nothing outlives what it refers to.
    void cleanup() {
        notifier_.reset();
        engine_.reset();
        client_.reset();
        backend_.reset();
        store_.reset();
    }

    // With no choice stored, neither reading the store nor looking for a running tunnel may leave
    // a trace in the state.
    void initialState() { QCOMPARE(notifier_->state(), VpnUiState{}); }

    // Each row gives a start stage, a trigger and the outcome. A trigger is an action with an
    // optional detail after a colon: "connect:503" connects while the backend answers 503, and
    // "event:error" lets the engine report an error. The last two columns count the subscription
    // requests and the stop calls on the engine.
    void transitions_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("error");  // empty: none
        QTest::addColumn<int>("subscriptions");
        QTest::addColumn<int>("stops");

        QTest::newRow("disconnected, connect") << "disconnected"
                                               << "connect"
                                               << "connecting"
                                               << "" << 1 << 0;
        QTest::newRow("error, connect clears the error") << "error"
                                                         << "connect"
                                                         << "connecting"
                                                         << "" << 1 << 0;
        // While a tunnel is up or changing, a connect must do nothing at all: the stage stays and
        // no request leaves, hence 0 and 0.
        for (const char* busy :
             {"connecting", "disconnecting", "verifying", "connected", "noInternet"}) {
            QTest::addRow("%s, connect ignored", busy) << busy << "connect" << busy << "" << 0 << 0;
        }
        // A false answer from `prepare` is not an error. The holder falls back to disconnected
        // without a message, although the subscription was requested once.
        QTest::newRow("connecting, prepare not true") << "disconnected"
                                                      << "connect:not ready"
                                                      << "disconnected"
                                                      << "" << 1 << 0;
        // A throwing `prepare`, unlike a false answer, ends in the error stage with the
        // exception's message as its text.
        QTest::newRow("connecting, prepare fails")
            << "disconnected"
            << "connect:no service"
            << "error"
            << "The Zemora VPN service is not running." << 1 << 0;
        // 503 has an error code of its own, while another failure such as the 500 below is shown
        // as the exception's text with status and body.
        QTest::newRow("connecting, no nodes") << "disconnected"
                                              << "connect:503"
                                              << "error"
                                              << "no_nodes_available" << 1 << 0;
        QTest::newRow("connecting, other failure") << "disconnected"
                                                   << "connect:500"
                                                   << "error"
                                                   << "BffHttpError(500): {}" << 1 << 0;
        // The engine may jump from connecting straight to a later stage; the holder takes over
        // what is reported without insisting on an order.
        for (const char* event : {"verifying", "connected", "noInternet", "error"}) {
            QTest::addRow("connecting, event %s", event)
                << "connecting" << QStringLiteral("event:") + QLatin1String(event) << event
                << (QLatin1String(event) == QLatin1String("error") ? "tunnel down" : "") << 0 << 0;
        }
        // Three start stages with two events each give six rows, among them those where the event
        // repeats the current stage.
        for (const char* up : {"verifying", "connected", "noInternet"}) {
            QTest::addRow("%s, event connected", up) << up << "event:connected"
                                                     << "connected"
                                                     << "" << 0 << 0;
            QTest::addRow("%s, event noInternet", up) << up << "event:noInternet"
                                                      << "noInternet"
                                                      << "" << 0 << 0;
        }
        // Disconnect is accepted during connecting and verifying too, so a user need not wait for
        // a connection to finish. In disconnecting it calls stop once more.
        for (const char* stage :
             {"connecting", "verifying", "connected", "noInternet", "disconnecting"}) {
            QTest::addRow("%s, disconnect", stage) << stage << "disconnect"
                                                   << "disconnecting"
                                                   << "" << 0 << 1;
        }
        // Only the stage changes; the engine's next event replaces the old error.
        QTest::newRow("error, disconnect") << "error"
                                           << "disconnect"
                                           << "disconnecting"
                                           << "old failure" << 0 << 1;
        // The one stage from which a disconnect does not reach the engine: the stop count stays 0.
        QTest::newRow("disconnected, disconnect ignored") << "disconnected"
                                                          << "disconnect"
                                                          << "disconnected"
                                                          << "" << 0 << 0;
        // The stop call is counted although it fails, and its message replaces the connected state
        // with an error.
        QTest::newRow("disconnect call fails") << "connected"
                                               << "disconnect:fails"
                                               << "error"
                                               << "pipe gone" << 0 << 1;
        QTest::newRow("disconnecting, event disconnected") << "disconnecting"
                                                           << "event:disconnected"
                                                           << "disconnected"
                                                           << "" << 0 << 0;
        QTest::newRow("disconnecting, event error") << "disconnecting"
                                                    << "event:error"
                                                    << "error"
                                                    << "tunnel down" << 0 << 0;
    }

    // Runs one row: brings the holder to the start stage, sets up the backend and the engine for
    // the trigger, fires it, then compares state, requests and engine calls.
    void transitions() {
        QFETCH(QString, from);
        QFETCH(QString, trigger);
        QFETCH(QString, to);
        QFETCH(QString, error);
        QFETCH(int, subscriptions);
        QFETCH(int, stops);

        // A new holder is already disconnected, so no event is sent for that start stage.
        if (from != QStringLiteral("disconnected")) {
            bringTo(stageNamed(from));
        }
        // "connect:not ready" splits into "connect" and "not ready"; a trigger without a colon,
        // such as "disconnect", leaves the detail empty.
        const QString action = trigger.section(QLatin1Char(':'), 0, 0);
        const QString detail = trigger.section(QLatin1Char(':'), 1);
        if (action == QStringLiteral("connect")) {
            if (detail == QStringLiteral("503") || detail == QStringLiteral("500")) {
                // The detail doubles as the HTTP status. In rows where connect is ignored the
                // queued reply is simply left over, and the request count of 0 proves it.
                backend_->enqueue(ScriptedReply::json(detail.toInt(), QJsonObject{}));
            } else {
                backend_->enqueue(ScriptedReply::text(200, tunnelConfig, "application/json"));
            }
            // Set for each connect row, so `prepare` answers true except for "not ready". For "no
            // service" an exception is set on top of that.
            engine_->prepareAnswer = detail != QStringLiteral("not ready");
            if (detail == QStringLiteral("no service")) {
                engine_->prepareFailure = std::make_exception_ptr(
                    zemora::ServiceUnavailableException("The Zemora VPN service is not running."));
            }
            const auto outcome = runTask(notifier_->connect());
            // The task succeeds in the failing rows as well: `connect` turns failures into the
            // error stage rather than passing them to its caller.
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        } else if (action == QStringLiteral("disconnect")) {
            if (detail == QStringLiteral("fails")) {
                engine_->stopFailure =
                    std::make_exception_ptr(zemora::ServiceUnavailableException("pipe gone"));
            }
            const auto outcome = runTask(notifier_->disconnect());
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        } else {
            // An event row sends its report straight to the holder, with a fresh address or
            // message that differs from those used by `bringTo`, so a leftover value would be
            // noticed.
            const VpnStage stage = stageNamed(detail);
            engine_->report(VpnStatus{
                stage,
                stage == VpnStage::connected ? std::optional<QString>(QStringLiteral("203.0.113.7"))
                                             : std::nullopt,
                stage == VpnStage::error ? std::optional<QString>(QStringLiteral("tunnel down"))
                                         : std::nullopt});
        }

        const VpnUiState& state = notifier_->state();
        QCOMPARE(vpnStageName(state.stage), to);
        QCOMPARE(state.error.value_or(QString()), error);
        // Needed beside the comparison above, where an absent error and an empty one look the
        // same.
        QCOMPARE(state.error.has_value(), !error.isEmpty());
        // The address is there only while the latest event was `connected`.
        if (action == QStringLiteral("event")) {
            QCOMPARE(state.egressIp.has_value(), detail == QStringLiteral("connected"));
        }
        QCOMPARE(subscriptionRequests(), subscriptions);
        QCOMPARE(engine_->stopCalls, stops);
        // The tunnel is started only if this trigger made the request. "connecting, connect
        // ignored" also ends in connecting, but with 0 requests, so nothing may have been started.
        const bool startedTunnel = to == QStringLiteral("connecting") && subscriptions == 1;
        QCOMPARE(engine_->started.size(), startedTunnel ? 1 : 0);
        if (startedTunnel) {
            // The engine must get the reply's bytes as they came; parsing would already have
            // dropped one of the two `log` keys.
            QCOMPARE(engine_->started.first().bytes(), tunnelConfig);
        }
    }

    // With the automatic choice and ad blocking off, neither parameter is sent. With both set, the
    // location comes first.
    void connectAsksForTheChosenServerAndAdblock_data() {
        QTest::addColumn<bool>("adblock");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("query");
        QTest::newRow("automatic, no ad blocking") << false << false << QString();
        QTest::newRow("chosen, ad blocking") << true << true << "location=de-fra&adblock=1";
    }

    void connectAsksForTheChosenServerAndAdblock() {
        QFETCH(bool, adblock);
        QFETCH(bool, chosen);
        QFETCH(QString, query);
        // Both choices are made before the connect, since the query is built from the state at
        // that moment.
        runTask(notifier_->setAdblock(adblock));
        if (chosen) {
            runTask(notifier_->selectServer(ServerInfo{.id = QStringLiteral("de-fra")}));
        }
        backend_->enqueue(ScriptedReply::text(200, tunnelConfig, "application/json"));
        QVERIFY(runTask(notifier_->connect()).succeeded());
        // Exactly one request in total, so changing a choice does not contact the backend by
        // itself.
        QCOMPARE(backend_->requests().size(), 1);
        // A request without a query counts the same as one with an empty query.
        QCOMPARE(backend_->requests()[0].query.value_or(QString()), query);
    }

    // The columns describe the answer to the registration attempt, not to the subscription request
    // that came before it.
    void unregisteredDevice_data() {
        QTest::addColumn<int>("registerStatus");
        QTest::addColumn<QJsonObject>("registerBody");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("error");
        QTest::newRow("registered, then configured") << 201 << QJsonObject{} << "connecting"
                                                     << "";
        // The same status means different things by endpoint: 409 for the subscription says the
        // device is unknown, while 409 for the registration says no slot is left.
        QTest::newRow("no free slot") << 409 << QJsonObject{} << "error"
                                      << "device_limit_reached";
        // The waiting time from the body becomes part of the error code: 42 gives "throttled:42".
        QTest::newRow("throttled") << 429 << QJsonObject{{"retryAfterSec", 42}} << "error"
                                   << "throttled:42";
    }

    // The first subscription request is refused, which makes the holder register the device and,
    // if that works, ask again. The replies are queued in that order.
    void unregisteredDevice() {
        QFETCH(int, registerStatus);
        QFETCH(QJsonObject, registerBody);
        QFETCH(QString, stage);
        QFETCH(QString, error);
        backend_->enqueue(
            ScriptedReply::json(409, QJsonObject{{"error", "device_not_registered"}}));
        backend_->enqueue(ScriptedReply::json(registerStatus, registerBody));
        // Used only after a successful registration; otherwise it stays in the queue.
        backend_->enqueue(ScriptedReply::text(200, tunnelConfig, "application/json"));
        QVERIFY(runTask(notifier_->connect()).succeeded());
        QCOMPARE(vpnStageName(notifier_->state().stage), stage);
        QCOMPARE(notifier_->state().error.value_or(QString()), error);
        const bool registered = registerStatus == 201;
        // Registered: subscription, registration, subscription again, so 3 requests and one start.
        // Refused: it ends after the second request and the engine is not started.
        QCOMPARE(backend_->requests().size(), registered ? 3 : 2);
        QCOMPARE(backend_->requests()[1].path, QStringLiteral("/api/devices"));
        QCOMPARE(engine_->started.size(), registered ? 1 : 0);
    }

    // Registration is tried only once per connect. The loop queues 409, 201, 409, and the second
    // 409 must end in an error after 3 requests instead of starting another round.
    void unregisteredTwiceIsAnError() {
        for (int i = 0; i < 2; ++i) {
            // The body is empty here, so the status alone has to be enough to recognise an
            // unregistered device.
            backend_->enqueue(ScriptedReply::json(409, QJsonObject{}));
            if (i == 0) {
                backend_->enqueue(ScriptedReply::json(201, QJsonObject{}));
            }
        }
        QVERIFY(runTask(notifier_->connect()).succeeded());
        QCOMPARE(notifier_->state().stage, VpnStage::error);
        QCOMPARE(notifier_->state().error, std::optional<QString>("DeviceNotRegisteredException"));
        QCOMPARE(backend_->requests().size(), 3);
    }

    // Pairs of stored texts with the choices a new holder should read from them. `serverKept`
    // tells whether the server entry is still in the store afterwards.
    void storedChoices_data() {
        QTest::addColumn<QString>("adblockStored");  // "-": absent
        QTest::addColumn<QString>("serverStored");   // "-": absent
        QTest::addColumn<bool>("adblock");
        QTest::addColumn<QString>("serverId");  // empty: automatic
        QTest::addColumn<bool>("serverKept");
        QTest::newRow("nothing stored") << "-"
                                        << "-" << false << "" << false;
        QTest::newRow("adblock on") << "1"
                                    << "-" << true << "" << false;
        // Only the exact text "1" turns ad blocking on; "true" counts as off, just like "0".
        QTest::newRow("adblock true is off") << "true"
                                             << "-" << false << "" << false;
        QTest::newRow("adblock 0") << "0"
                                   << "-" << false << "" << false;
        QTest::newRow("server stored")
            << "1"
            << R"({"id":"nl-ams","country":"NL","city":"Amsterdam","protocols":["vless"]})" << true
            << "nl-ams" << true;
        // This row and the two after it hold entries that cannot be used: broken JSON, an array,
        // and an object without an id. Each one falls back to the automatic choice and is removed
        // from the store, so the next run does not meet it again.
        QTest::newRow("server not JSON") << "-"
                                         << "{nl-ams" << false << "" << false;
        QTest::newRow("server not an object") << "-"
                                              << "[1]" << false << "" << false;
        QTest::newRow("server without id") << "-"
                                           << R"({"city":"Oslo"})" << false << "" << false;
    }

    void storedChoices() {
        QFETCH(QString, adblockStored);
        QFETCH(QString, serverStored);
        QFETCH(bool, adblock);
        QFETCH(QString, serverId);
        QFETCH(bool, serverKept);
        if (adblockStored != QStringLiteral("-")) {
            store_->set(VpnNotifier::adblockEnabledKey, adblockStored);
        }
        if (serverStored != QStringLiteral("-")) {
            store_->set(VpnNotifier::selectedServerKey, serverStored);
        }
        // The holder from `init` has already read an empty store, so a new one is needed to see
        // the values set above.
        makeNotifier();
        QCOMPARE(notifier_->state().adblockEnabled, adblock);
        QCOMPARE(notifier_->state().server ? notifier_->state().server->id : QString(), serverId);
        // Looks at the store itself, as the state alone cannot show whether an unusable entry was
        // removed.
        QCOMPARE(store_->value(VpnNotifier::selectedServerKey).has_value(), serverKept);
        // Reading stored choices must not start a connection.
        QCOMPARE(notifier_->state().stage, VpnStage::disconnected);
    }

    // Only the read of the server entry fails, and "1" is stored for ad blocking. The whole state
    // is still expected to be the default, so one failed read discards both choices instead of
    // applying half of them.
    void unreadableStoreLeavesDefaults() {
        store_->set(VpnNotifier::adblockEnabledKey, QStringLiteral("1"));
        store_->failWithCode(MemorySecureStore::Operation::read, QStringLiteral("locked"),
                             VpnNotifier::selectedServerKey);
        makeNotifier();
        QCOMPARE(notifier_->state(), VpnUiState{});
    }

    // The stored text is compared literally, so key order, missing spaces and the escaped quotes
    // in the city are part of the format.
    void choicesAreStoredInTheirFormat() {
        const ServerInfo server{.id = QStringLiteral("de-fra"),
                                .country = QStringLiteral("DE"),
                                .city = QStringLiteral("Frankfurt \"am\" Main"),
                                .protocols = {QStringLiteral("vless"), QStringLiteral("hy2")}};
        QVERIFY(runTask(notifier_->selectServer(server)).succeeded());
        QCOMPARE(store_->value(VpnNotifier::selectedServerKey),
                 std::optional<QString>(QStringLiteral(
                     "{\"id\":\"de-fra\",\"country\":\"DE\",\"city\":\"Frankfurt \\\"am\\\" "
                     "Main\",\"protocols\":[\"vless\",\"hy2\"]}")));
        QCOMPARE(notifier_->state().server, std::optional<ServerInfo>(server));
        // Read back by the next run.
        makeNotifier();
        QCOMPARE(notifier_->state().server, std::optional<ServerInfo>(server));

        // Going back to the automatic choice removes the entry rather than storing an empty one.
        QVERIFY(runTask(notifier_->selectServer(std::nullopt)).succeeded());
        QVERIFY(!store_->value(VpnNotifier::selectedServerKey));
        QVERIFY(!notifier_->state().server);

        QVERIFY(runTask(notifier_->setAdblock(true)).succeeded());
        QCOMPARE(store_->value(VpnNotifier::adblockEnabledKey), std::optional<QString>("1"));
        // Ad blocking turned off is written as "0", unlike the server entry, which disappears.
        QVERIFY(runTask(notifier_->setAdblock(false)).succeeded());
        QCOMPARE(store_->value(VpnNotifier::adblockEnabledKey), std::optional<QString>("0"));
    }

    // A store that refuses to write does not make the call fail. The choice holds in memory for
    // this run and is absent from the store, so the next run will not know it.
    void failedWriteKeepsTheChoiceForThisRun() {
        store_->failWithCode(MemorySecureStore::Operation::write, QStringLiteral("denied"));
        QVERIFY(runTask(notifier_->setAdblock(true)).succeeded());
        QVERIFY(notifier_->state().adblockEnabled);
        QVERIFY(!store_->value(VpnNotifier::adblockEnabledKey));
    }

    // The state keeps two servers: `server` is the current choice, `tunnelServer` the one the
    // tunnel was asked for. They are equal after the connect and must part when "x" is chosen.
    void choosingAnotherServerLeavesTheTunnelAlone() {
        const ServerInfo first{.id = QStringLiteral("de-fra")};
        QVERIFY(runTask(notifier_->selectServer(first)).succeeded());
        backend_->enqueue(ScriptedReply::text(200, tunnelConfig, "application/json"));
        QVERIFY(runTask(notifier_->connect()).succeeded());
        QCOMPARE(notifier_->state().tunnelServer, std::optional(first));
        bringTo(VpnStage::connected);
        QVERIFY(
            runTask(notifier_->selectServer(ServerInfo{.id = QStringLiteral("x")})).succeeded());
        QCOMPARE(notifier_->state().server->id, QStringLiteral("x"));
        // The tunnel still goes where it was asked to go.
        QCOMPARE(notifier_->state().tunnelServer, std::optional(first));
        QCOMPARE(notifier_->state().stage, VpnStage::connected);
        // The address from the connected report survives the new choice, as the tunnel it belongs
        // to is untouched.
        QCOMPARE(notifier_->state().egressIp, std::optional<QString>("198.51.100.4"));
        QCOMPARE(engine_->stopCalls, 0);
        // Still the single start from the connect above: choosing a server must not reconnect.
        QVERIFY(engine_->started.size() == 1);
    }

    void startUpLooksForARunningTunnelOnce() {
        // Asked once, after the stored choices are read; the engine's events then show the
        // adopted tunnel as any connection.
        QCOMPARE(engine_->adoptCalls, 1);
        // These reports arrive without any `connect` in this run, as they would for a tunnel left
        // from an earlier one.
        engine_->report(VpnStatus{VpnStage::verifying});
        engine_->report(VpnStatus{VpnStage::connected, QStringLiteral("198.51.100.9")});
        QCOMPARE(notifier_->state().stage, VpnStage::connected);
        QCOMPARE(notifier_->state().egressIp, std::optional<QString>("198.51.100.9"));
        // Disconnect brings the adopted tunnel down like one this run started.
        QVERIFY(runTask(notifier_->disconnect()).succeeded());
        QCOMPARE(engine_->stopCalls, 1);
    }

    // No connect is made here, so the holder can only take the tunnel's server from the stored
    // choice, and it does so while it is being built.
    void adoptedTunnelIsShownOnTheStoredChoice() {
        store_->set(VpnNotifier::selectedServerKey,
                    QStringLiteral(R"({"id":"nl-ams","country":"NL","city":"Amsterdam",)"
                                   R"("protocols":["vless"]})"));
        makeNotifier();
        QCOMPARE(notifier_->state().tunnelServer ? notifier_->state().tunnelServer->id : QString(),
                 QStringLiteral("nl-ams"));
    }

    void unreadableStoreStillLooksForATunnel() {
        store_->failWithCode(MemorySecureStore::Operation::read, QStringLiteral("locked"));
        makeNotifier();
        // One call comes from the holder made in `init` and one from the holder made here: a
        // failed read must not skip the search for a running tunnel.
        QCOMPARE(engine_->adoptCalls, 2);
    }

    void eventsDuringConnectAreApplied() {
        // The engine reports before its start call returns; the holder follows the events.
        backend_->enqueue(ScriptedReply::text(200, tunnelConfig, "application/json"));
        // Set up after the holder was built, so only changes from the connect onwards are counted.
        QSignalSpy changes(notifier_.get(), &VpnNotifier::stateChanged);
        QVERIFY(runTask(notifier_->connect()).succeeded());
        engine_->report(VpnStatus{VpnStage::verifying});
        QCOMPARE(notifier_->state().stage, VpnStage::verifying);
        // One change for connecting and one for verifying. The steps inside `connect`, from
        // fetching the configuration to starting the engine, may not add signals of their own.
        QCOMPARE(changes.size(), 2);
    }
};

// Gives the tests a `QCoreApplication`, whose event loop the loopback server and the client need,
// without requiring a display.
QTEST_GUILESS_MAIN(VpnNotifierTest)
#include "tst_vpn_notifier.moc"
