// The session holder against the stand-in backend process: the start-up check in all its
// outcomes, refreshing, the device registration and its guard, signing in and out, deleting
// the account, and the failures the screens get. The secure store is in memory and can be
// made to fail; the VPN holder is the real one, on an engine that only records.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "api/bff_client.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"

namespace {

// The keys come from the client itself, so the tests look in the store exactly where the client
// writes.
const QString tokenKey = BffClient::tokenKey;
const QString numberKey = BffClient::accountNumberKey;
const QString deviceIdKey = BffClient::deviceIdKey;

// An address where nothing listens: requests fail without a reply.
QUrl closedPort() {
    // Listening without naming a port lets the system pick a free one, so the address does not
    // clash with a program that is already running.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // The port has to be read before close(), because a server that is not listening reports 0.
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// Describes one answer for the backend's /test/next. Callers that want only a delay pass status 0
// and a null body: the request is then handled as usual but answered late.
QJsonObject forcedAnswer(const QString& method, const QString& path, int status,
                         const QJsonValue& body = QJsonObject{}, int delayMs = 0) {
    return QJsonObject{{QStringLiteral("method"), method},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("delayMs"), delayMs}};
}

// Both texts go into one arg() call, which fills its places at once, so a percent sign inside the
// number or the error text is not taken for another place marker.
QString describe(const SessionState& state) {
    return QStringLiteral("bootstrapping=%1 authenticated=%2 me=%3 number=%4 storageError=%5")
        .arg(int(state.bootstrapping))
        .arg(int(state.authenticated))
        .arg(int(state.me.has_value()))
        .arg(state.accountNumber.value_or(QStringLiteral("none")),
             state.storageError.value_or(QStringLiteral("none")));
}

}  // namespace

// One backend process serves the whole class and is reset before each test; the store, the clients
// and the holders are made anew. A test first prepares the store and the forced answers, then
// calls makeSession(), whose start-up check uses them at once, and then settle() before it looks
// at the state.
class SessionNotifierTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<MemorySecureStore> store_;
    // Works on store_. Some tests replace it with a client for a closed port, and they do so
    // before makeSession(), because the session is handed a reference to the client and must not
    // outlive it.
    std::unique_ptr<BffClient> client_;
    std::unique_ptr<FakeVpnEngine> engine_;
    // Stays empty until vpn() is first called, which lets a test check that the session did not
    // need it.
    std::unique_ptr<VpnNotifier> vpn_;
    // How often the session reached for the VPN holder.
    int vpnReads_ = 0;
    std::unique_ptr<SessionNotifier> session_;
    // What this installation had sent before the holder was made.
    int registrationsBefore_ = 0;
    int loginsBefore_ = 0;

    // Waits until the backend has taken the answer, so it is in place before the request it is
    // meant for goes out. One call covers one request; for two requests it is called twice.
    void force(const QJsonObject& answer) {
        await(backend_->post(QStringLiteral("/test/next"), answer));
    }

    // Built on first use. Tests may call this directly without touching vpnReads_; the count rises
    // only in the function given to the session.
    VpnNotifier& vpn() {
        if (!vpn_) {
            vpn_ = std::make_unique<VpnNotifier>(*engine_, *client_, *store_);
        }
        return *vpn_;
    }

    // The holder as the providers make it; its start-up check begins at once.
    void makeSession() {
        // Both counts are taken before the constructor runs, because the start-up check may send
        // at once. Example: an account set up with its device has already left one registration in
        // the backend's record, so the base is 1 and registrations() starts from 0.
        registrationsBefore_ = sentRegistrations();
        loginsBefore_ = sentLogins();
        // The session gets a function instead of the holder, so the holder is built when it is
        // asked for and each request for it is counted.
        session_ = std::make_unique<SessionNotifier>(*client_, [this]() -> VpnNotifier& {
            ++vpnReads_;
            return vpn();
        });
    }

    // Waits for the work the session runs by itself, such as the start-up check and a registration
    // after signing in. Without it the checks would race with answers still on their way.
    void settle() { await(session_->settled()); }

    // A new account on the backend; its identity goes into `store` (a device id included).
    // Answers its number.
    QString newAccount(MemorySecureStore& store, bool registerThisDevice) {
        // This client lives only for the setup. What remains is the identity in the store, so the
        // session later starts as if the app had been signed in during an earlier run.
        BffClient setup(store, backend_->baseUrl());
        await(setup.loadToken());
        const QString number = await(setup.createAccount()).accountNumber;
        // Without this step the account exists but does not list this device, which is what makes
        // the session register it.
        if (registerThisDevice) {
            await(setup.registerDevice());
        }
        return number;
    }

    // Other installations take `count` device slots of the account.
    void occupySlots(const QString& number, int count) {
        // A fresh store in each round gives each installation its own device id. With one shared
        // store the same device would register again and again and fill a single slot.
        for (int other = 0; other < count; ++other) {
            MemorySecureStore otherStore;
            BffClient installation(otherStore, backend_->baseUrl());
            await(installation.loadToken());
            await(installation.loginAccount(number));
            await(installation.registerDevice());
        }
    }

    // Asks the backend for its record of a path and keeps the requests with the given method,
    // since paths such as /api/account are used with more than one. The order is kept, and callers
    // take last() as the latest. The path goes into the query unescaped, so it must not contain
    // characters such as & or #.
    QJsonArray requests(const QString& method, const QString& path) {
        QJsonArray matching;
        const QJsonArray all =
            await(backend_->get(QStringLiteral("/test/requests?path=") + path)).toArray();
        for (const QJsonValue& request : all) {
            if (request[QStringLiteral("method")].toString() == method) {
                matching.append(request);
            }
        }
        return matching;
    }

    // Registrations of this installation: the other installations' ones are not counted.
    int sentRegistrations() {
        // The id is read at each call because it may not exist yet: when a session starts signed
        // out, the base count is made without an id. Registrations of other installations carry
        // their own ids and do not match the empty text either.
        const std::optional<QString> deviceId = store_->value(deviceIdKey);
        int count = 0;
        for (const QJsonValue& request : requests(QStringLiteral("POST"), "/api/devices")) {
            count += request[QStringLiteral("body")][QStringLiteral("deviceId")].toString() ==
                             deviceId.value_or(QString())
                         ? 1
                         : 0;
        }
        return count;
    }

    // Counts log-ins from all installations, those of occupySlots() included. They happen before
    // makeSession(), so the base count takes them out again.
    int sentLogins() { return requests(QStringLiteral("POST"), "/api/auth/account").size(); }

    // What the holder sent since it was made.
    int registrations() { return sentRegistrations() - registrationsBefore_; }
    int logins() { return sentLogins() - loginsBefore_; }

    // Brings the tunnel up as far as the VPN holder knows.
    void tunnelUp() {
        // The holder has to exist before the engine reports, or nobody would take in the connected
        // stage.
        vpn();
        engine_->report(VpnStatus{VpnStage::connected, QStringLiteral("203.0.113.7"), {}});
        QCOMPARE(vpn().state().stage, VpnStage::connected);
    }

private slots:
    void initTestCase() {
        // Started once for all tests. If this check fails, Qt Test skips the test functions, so a
        // backend that does not start gives one clear message.
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(backend_->baseUrl().isValid(), qPrintable(backend_->startError()));
    }

    void init() {
        guarded([&] {
            // Clears what the previous test left on the backend. Several tests compare total
            // request counts, not differences, and would be wrong with older requests still on
            // record.
            await(backend_->post(QStringLiteral("/test/reset"), QJsonObject{}));
            // The store comes first because the client is built on it. The VPN holder and the
            // session are not made here: a test may still change the store or the client before
            // they start.
            store_ = std::make_unique<MemorySecureStore>();
            client_ = std::make_unique<BffClient>(*store_, backend_->baseUrl());
            engine_ = std::make_unique<FakeVpnEngine>();
            vpnReads_ = 0;
        });
    }

    void cleanup() {
        // Whatever uses another object goes before it: the session uses the client and may ask for
        // the VPN holder, the holder uses the engine, the client and the store, and the client
        // uses the store.
        session_.reset();
        vpn_.reset();
        engine_.reset();
        client_.reset();
        store_.reset();
    }

    void startUpCheck_data() {
        // The word selects the preparations in startUpCheck(), partly by its beginning: "404
        // rejected, remove fails" sets off the 404, the rejected log-in and the failing removal
        // together.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("hasMe");
        QTest::addColumn<bool>("keepsNumber");
        QTest::addColumn<QString>("storageError");  // empty: none
        QTest::addColumn<int>("logins");
        QTest::addColumn<int>("registrations");
        QTest::addColumn<bool>("identityStored");

        // An unreadable store signs out in the state only. The identity is still stored, so a
        // later retry can find it.
        QTest::newRow("store unavailable: its code")
            << "store code" << false << false << false << "NoBackendAvailable" << 0 << 0 << true;
        // Here it is the account number that cannot be read, not the token, and the result is
        // still signed out. The failure has no code, so its text is shown.
        QTest::newRow("store fails otherwise: the failure's text")
            << "store other" << false << false << false << "keyring locked by policy" << 0 << 0
            << true;
        QTest::newRow("no token") << "empty" << false << false << false << "" << 0 << 0 << false;
        QTest::newRow("status loaded")
            << "registered" << true << true << true << "" << 0 << 0 << true;
        QTest::newRow("status loaded, device missing: registered once")
            << "unregistered" << true << true << true << "" << 0 << 1 << true;
        // The path is: status 401, log-in with the stored number, registration, status again. The
        // registration is sent although the device was registered before, because one follows a
        // log-in in any case.
        QTest::newRow("401, number known: silent log-in, registered after it")
            << "revoked" << true << true << true << "" << 1 << 1 << true;
        QTest::newRow("404, number known: silent log-in, registered after it")
            << "404" << true << true << true << "" << 1 << 1 << true;
        // A rejected number is final: the token and the number are removed from the store, while
        // the device id stays.
        QTest::newRow("404, number rejected: identity forgotten")
            << "404 rejected" << false << false << false << "" << 1 << 0 << false;
        // With no number there is nothing to log in with, so no log-in is sent and the remaining
        // token is forgotten.
        QTest::newRow("401 without a number: identity forgotten")
            << "revoked no number" << false << false << false << "" << 0 << 0 << false;
        // The removal fails, so the token and the number are still in the store. The state has to
        // say signed out even so.
        QTest::newRow("rejected and the store cannot forget: signed out all the same")
            << "404 rejected, remove fails" << false << false << false << "" << 1 << 0 << true;
        // A throttled log-in says nothing about the number, so the identity is kept and the
        // session stays signed in, only without a status.
        QTest::newRow("401, log-in throttled: signed in offline")
            << "revoked throttled" << true << false << true << "" << 1 << 0 << true;
        // A server error is no verdict on the token either: no log-in is tried and nothing is
        // forgotten.
        QTest::newRow("other status: signed in without a status")
            << "500" << true << false << true << "" << 0 << 0 << true;
        QTest::newRow("no connection: signed in without a status")
            << "offline" << true << false << true << "" << 0 << 0 << true;
    }

    void startUpCheck() {
        QFETCH(QString, setup);
        QFETCH(bool, authenticated);
        QFETCH(bool, hasMe);
        QFETCH(bool, keepsNumber);
        QFETCH(QString, storageError);
        QFETCH(int, logins);
        QFETCH(int, registrations);
        QFETCH(bool, identityStored);

        // The checks in this function return from the lambda and not from the test itself, so
        // nothing that depends on them may be placed after it.
        guarded([&] {
            QString number;
            if (setup != QStringLiteral("empty")) {
                // Just the "unregistered" row leaves the device out of the account. In the others
                // a registration is sent only if the session itself logs in.
                number = newAccount(*store_, setup != QStringLiteral("unregistered"));
            }
            // The failures are set after newAccount(), which needs a working store to save the
            // identity.
            if (setup == QStringLiteral("store code")) {
                store_->failWithCode(MemorySecureStore::Operation::read,
                                     QStringLiteral("NoBackendAvailable"), tokenKey);
            } else if (setup == QStringLiteral("store other")) {
                // Any exception can be injected this way. A runtime_error has no code, which
                // forces the holder to fall back on the text.
                store_->fail(
                    MemorySecureStore::Operation::read,
                    std::make_exception_ptr(std::runtime_error("keyring locked by policy")),
                    numberKey);
            } else if (setup.startsWith(QStringLiteral("revoked"))) {
                // The backend no longer accepts the stored token, so the first status request gets
                // a genuine 401. The beginning of the word covers all three "revoked" rows.
                await(backend_->post(QStringLiteral("/test/account"),
                                     QJsonObject{{QStringLiteral("accountNumber"), number},
                                                 {QStringLiteral("revokeTokens"), true}}));
            } else if (setup.startsWith(QStringLiteral("404"))) {
                // Applies to the first status request only; the read that follows the silent
                // log-in is answered normally again.
                force(forcedAnswer(QStringLiteral("GET"), QStringLiteral("/api/me"), 404,
                                   QJsonObject{{QStringLiteral("message"), "account_not_found"}}));
            } else if (setup == QStringLiteral("500")) {
                force(forcedAnswer(QStringLiteral("GET"), QStringLiteral("/api/me"), 500));
            } else if (setup == QStringLiteral("offline")) {
                // The account was created through the real address. From here on the session's
                // requests go to a port where nobody answers.
                client_ = std::make_unique<BffClient>(*store_, closedPort());
            }
            // A separate condition, not another branch of the chain above, because these rows need
            // the 404 as well as the rejected log-in.
            if (setup.startsWith(QStringLiteral("404 rejected"))) {
                force(forcedAnswer(
                    QStringLiteral("POST"), QStringLiteral("/api/auth/account"), 400,
                    QJsonObject{{QStringLiteral("message"), "invalid_account_number"}}));
            }
            if (setup == QStringLiteral("404 rejected, remove fails")) {
                // No key is named, unlike the read failures above, since neither the token nor the
                // number may be removable.
                store_->failWithCode(MemorySecureStore::Operation::remove,
                                     QStringLiteral("AccessDenied"));
            }
            if (setup == QStringLiteral("revoked no number")) {
                // Only the number is taken away; the token stays, so the start-up check still asks
                // for the status and gets the 401.
                await(store_->remove(numberKey));
            }
            if (setup == QStringLiteral("revoked throttled")) {
                force(forcedAnswer(QStringLiteral("POST"), QStringLiteral("/api/auth/account"), 429,
                                   QJsonObject{{QStringLiteral("retryAfterSec"), 30}}));
            }
            // Remembered before the session exists, so the comparison at the end shows that the
            // same id survived and not that a new one was made.
            const std::optional<QString> deviceId = store_->value(deviceIdKey);

            makeSession();
            settle();

            const SessionState& state = session_->state();
            QVERIFY2(!state.bootstrapping, qPrintable(describe(state)));
            QCOMPARE(state.authenticated, authenticated);
            QCOMPARE(state.me.has_value(), hasMe);
            // Compared as an optional, so a signed-out state must have no number at all; an empty
            // text in its place would fail.
            QCOMPARE(state.accountNumber,
                     keepsNumber ? std::optional<QString>(number) : std::nullopt);
            QCOMPARE(state.storageError,
                     storageError.isEmpty() ? std::nullopt : std::optional<QString>(storageError));
            // What QML sees of the same.
            QCOMPARE(session_->state().bootstrapping, false);
            QCOMPARE(session_->state().authenticated, authenticated);
            // QML gets plain texts: the same missing number that is an empty optional above
            // appears here as an empty string.
            QCOMPARE(session_->state().accountNumberOrEmpty(), keepsNumber ? number : QString());
            QCOMPARE(session_->state().storageErrorOrEmpty(), storageError);
            QCOMPARE(session_->state().hasStorageError(), !storageError.isEmpty());

            // In the offline row the requests went to the closed port, so the backend's record
            // says nothing about them.
            if (setup != QStringLiteral("offline")) {
                // The fetched columns have the same names as the counting functions and hide them,
                // hence this->.
                QCOMPARE(this->logins(), logins);
                QCOMPARE(this->registrations(), registrations);
            }
            if (hasMe && registrations > 0) {
                // The status read after the registration shows it.
                QCOMPARE(state.me->devices->thisDeviceRegistered, std::optional<bool>(true));
            }
            // Reads the store's contents directly: the injected read failures do not get in the
            // way, and the rows with an unreadable store can still show that the identity is
            // there.
            QCOMPARE(store_->value(tokenKey).has_value(), identityStored);
            QCOMPARE(store_->value(numberKey).has_value(), identityStored);
            // Signing out never costs the installation its device id.
            if (deviceId) {
                // In the "empty" row no id existed before the session started, so there is nothing
                // to compare.
                QCOMPARE(store_->value(deviceIdKey), deviceId);
            }
            // Nothing of this reaches for the VPN.
            QCOMPARE(vpnReads_, 0);
        });
    }

    void silentLogInKeepsItsNewToken() {
        guarded([&] {
            const QString number = newAccount(*store_, true);
            // Kept for the comparison below: the silent log-in has to put a different token in its
            // place.
            const std::optional<QString> oldToken = store_->value(tokenKey);
            await(backend_->post(QStringLiteral("/test/account"),
                                 QJsonObject{{QStringLiteral("accountNumber"), number},
                                             {QStringLiteral("revokeTokens"), true}}));
            makeSession();
            settle();
            const std::optional<QString> newToken = store_->value(tokenKey);
            // Checked first because an empty optional also differs from the old token, so the next
            // line alone would accept a token that was lost.
            QVERIFY(newToken.has_value());
            QVERIFY(newToken != oldToken);
            // The status read after the registration went out with it.
            const QJsonArray reads = requests(QStringLiteral("GET"), "/api/me");
            // The first read got the 401 and the second followed the registration. None lies
            // between them, because the log-in's own answer already brings a status.
            QCOMPARE(reads.size(), 2);
            QCOMPARE(
                reads.last()[QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
                QStringLiteral("Bearer ") + *newToken);
        });
    }

    // Retrying can be awaited or started from QML, which gets nothing to wait for. Both ways must
    // lead to the same end, so the test runs once for each.
    void retryBootstrapStartsOver_data() {
        QTest::addColumn<bool>("fromQml");
        QTest::newRow("awaited") << false;
        QTest::newRow("started from QML") << true;
    }

    void retryBootstrapStartsOver() {
        QFETCH(bool, fromQml);
        guarded([&] {
            const QString number = newAccount(*store_, true);
            store_->failWithCode(MemorySecureStore::Operation::read, QStringLiteral("AccessDenied"),
                                 tokenKey);
            makeSession();
            settle();
            QCOMPARE(session_->state().storageErrorOrEmpty(), QStringLiteral("AccessDenied"));

            // From here on the token can be read again, as if the user had unlocked the store
            // before trying once more.
            store_->clearFailures();
            // Set up after the first check has ended, so it records the changes of the retry
            // alone.
            QSignalSpy changes(session_.get(), &SessionNotifier::stateChanged);
            if (fromQml) {
                session_->retryBootstrapInBackground();
            } else {
                await(session_->retryBootstrap());
            }
            // Needed for the QML row, where the retry has only just begun. In the awaited row it
            // still covers any work that follows.
            settle();

            // At least two changes are due: back to the start state, so that the screens show the
            // check as running, and then the result.
            QVERIFY(changes.size() >= 2);
            QCOMPARE(changes.first().first().value<SessionState>(), SessionState::start());
            const SessionState& state = session_->state();
            QVERIFY2(state.authenticated && state.me.has_value(), qPrintable(describe(state)));
            QCOMPARE(state.accountNumber, std::optional<QString>(number));
            QVERIFY(!session_->state().hasStorageError());
            // The last signal has to carry the final state; otherwise listeners that take the
            // state from the signal would keep an older one.
            QCOMPARE(changes.last().first().value<SessionState>(), state);
        });
    }

    void refreshFillsInTheStatusLater_data() {
        QTest::addColumn<bool>("fromQml");
        QTest::newRow("awaited") << false;
        QTest::newRow("started from QML") << true;
    }

    void refreshFillsInTheStatusLater() {
        QFETCH(bool, fromQml);
        guarded([&] {
            const QString number = newAccount(*store_, true);
            // One 503 is used up by the start-up check, which leaves the session signed in without
            // a status. The later refresh gets the normal answer.
            force(forcedAnswer(QStringLiteral("GET"), QStringLiteral("/api/me"), 503));
            makeSession();
            settle();
            QVERIFY(session_->state().authenticated);
            QVERIFY(!session_->state().me.has_value());

            if (fromQml) {
                session_->refreshInBackground();
            } else {
                await(session_->refresh());
            }
            settle();
            const SessionState& state = session_->state();
            QVERIFY2(state.me.has_value(), qPrintable(describe(state)));
            // The device was registered during the setup, so the refresh has to find it so without
            // sending anything for it.
            QCOMPARE(state.me->devices->thisDeviceRegistered, std::optional<bool>(true));
            QCOMPARE(state.accountNumber, std::optional<QString>(number));
            QVERIFY(!state.bootstrapping);
        });
    }

    void refreshNeverFails_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("statusRequests");
        // The two requests are one from the start-up check and one from the refresh.
        QTest::newRow("backend error") << "500" << 2;
        // A refresh does not treat a 401 as the start-up check does: no silent log-in, and nothing
        // is forgotten.
        QTest::newRow("token rejected: no sign-out") << "401" << 2;
        // Without a token neither the start-up check nor the refresh asks for the status, hence 0.
        QTest::newRow("signed out: nothing asked") << "signed out" << 0;
    }

    void refreshNeverFails() {
        QFETCH(QString, situation);
        QFETCH(int, statusRequests);
        guarded([&] {
            if (situation != QStringLiteral("signed out")) {
                newAccount(*store_, true);
            }
            makeSession();
            settle();
            // A copy, because a reference would follow the session and compare the state with
            // itself.
            const SessionState before = session_->state();
            if (situation != QStringLiteral("signed out")) {
                // The row's word doubles as the status: "401" becomes 401. The answer is queued
                // after settle(), so the refresh takes it and not the start-up check.
                force(forcedAnswer(QStringLiteral("GET"), QStringLiteral("/api/me"),
                                   situation.toInt()));
            }
            QSignalSpy changes(session_.get(), &SessionNotifier::stateChanged);

            // runTask() hands back a failure as part of the outcome, so an exception would be
            // reported with its text by the next line.
            const auto outcome = runTask(session_->refresh());
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
            QCOMPARE(session_->state(), before);
            // No signal at all, not even one carrying the same state again.
            QCOMPARE(changes.size(), 0);
            QCOMPARE(requests(QStringLiteral("GET"), "/api/me").size(), statusRequests);
        });
    }

    void refreshDuringRegistrationStartsNoSecond() {
        guarded([&] {
            // The device is left out on purpose, so the start-up check has a registration to send.
            newAccount(*store_, false);
            // The registration stays in flight while the refresh reads a status that still
            // says the device is missing.
            force(forcedAnswer(QStringLiteral("POST"), QStringLiteral("/api/devices"), 0,
                               QJsonValue(), 2500));
            makeSession();
            // Waiting with settle() would also wait for the delayed registration and miss the
            // moment under test. This waits just until the first status is published.
            QTRY_VERIFY(session_->state().me.has_value());
            QCOMPARE(session_->state().me->devices->thisDeviceRegistered,
                     std::optional<bool>(false));

            await(session_->refresh());
            QCOMPARE(session_->state().me->devices->thisDeviceRegistered,
                     std::optional<bool>(false));
            settle();

            // The refresh saw a missing device and a free slot, which by itself calls for a
            // registration. Only the one under way may be on record.
            QCOMPARE(registrations(), 1);
            QCOMPARE(session_->state().me->devices->thisDeviceRegistered,
                     std::optional<bool>(true));
        });
    }

    void registrationDecision_data() {
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QString>("trigger");
        // Registrations sent from the start of the session to the end of the test, the start-up
        // check included.
        QTest::addColumn<int>("attempts");

        // Without a log-in the start-up check and the refresh apply the same rule.
        QTest::newRow("missing, a slot free: registered") << "free"
                                                          << "refresh" << 1;
        // A status that shows no free slot is enough to hold back, so the backend is not asked
        // just to refuse.
        QTest::newRow("missing, all 5 slots taken: not tried") << "full"
                                                               << "refresh" << 0;
        QTest::newRow("no devices in the status: not tried") << "absent"
                                                             << "refresh" << 0;
        QTest::newRow("registration unknown: not tried") << "unknown"
                                                         << "refresh" << 0;
        // After a log-in the registration is tried whatever the status says, and each log-in
        // tries again: a failed registration does not leave the guard set.
        QTest::newRow("all slots taken: each log-in tries, the limit is swallowed") << "full"
                                                                                    << "login" << 2;
        // The forced log-in answer has no device list, yet the registration goes out after each of
        // the two log-ins.
        QTest::newRow("no devices in the status: each log-in tries") << "absent"
                                                                     << "login" << 2;
        // Here the list is present but the answer on this device is null. It has to behave like
        // the row above and not like "already registered".
        QTest::newRow("registration unknown: each log-in tries") << "unknown"
                                                                 << "login" << 2;
    }

    void registrationDecision() {
        QFETCH(QString, devices);
        QFETCH(QString, trigger);
        QFETCH(int, attempts);

        guarded([&] {
            const bool byLogin = trigger == QStringLiteral("login");
            // Signed out before a log-in; signed in, with this device missing, before a refresh.
            MemorySecureStore creatorStore;
            // For a log-in the account is created in a separate store, so store_ stays empty and
            // the session starts signed out. For a refresh the identity goes into store_, and the
            // start-up check finds it.
            const QString number = newAccount(byLogin ? creatorStore : *store_, false);
            if (devices == QStringLiteral("full")) {
                // Five other installations use up the limit of five, so none is left for this one.
                occupySlots(number, 5);
            }
            // As it stands, this status has no device list and serves the "absent" rows. The
            // "unknown" rows add one below.
            QJsonObject status{{QStringLiteral("status"), QStringLiteral("NONE")}};
            if (devices == QStringLiteral("unknown")) {
                // Only 1 of 5 slots is taken, so a full account cannot be the reason for holding
                // back; what remains is the null for this device.
                status.insert(QStringLiteral("devices"),
                              QJsonObject{{QStringLiteral("count"), 1},
                                          {QStringLiteral("limit"), 5},
                                          {QStringLiteral("thisDeviceRegistered"), QJsonValue()}});
            }
            const bool forced =
                devices == QStringLiteral("absent") || devices == QStringLiteral("unknown");
            if (forced && byLogin) {
                // One answer for each of the two log-ins. The token is the creator's real one,
                // since the registration and the status read that follow are sent with it and need
                // the backend to accept it.
                for (int login = 0; login < 2; ++login) {
                    force(forcedAnswer(
                        QStringLiteral("POST"), QStringLiteral("/api/auth/account"), 200,
                        QJsonObject{{QStringLiteral("token"), *creatorStore.value(tokenKey)},
                                    {QStringLiteral("me"), status}}));
                }
            } else if (forced) {
                // Both the start-up check and the refresh read this status.
                for (int read = 0; read < 2; ++read) {
                    force(forcedAnswer(QStringLiteral("GET"), QStringLiteral("/api/me"), 200,
                                       status));
                }
            }

            // Comes after all the forced answers, because the start-up check begins to send in the
            // constructor.
            makeSession();
            settle();
            // In the "free" row the start-up check has already registered the device, so this
            // refresh finds it registered and the total stays at 1.
            const auto first =
                runTask(byLogin ? session_->loginWithNumber(number) : session_->refresh());
            QVERIFY2(first.succeeded(), qPrintable(first.describe()));
            settle();
            if (byLogin) {
                // The second log-in shows that the first one's attempt is over and does not block
                // another, whether it was refused or not.
                const auto second = runTask(session_->loginWithNumber(number));
                QVERIFY2(second.succeeded(), qPrintable(second.describe()));
                settle();
            }

            QCOMPARE(registrations(), attempts);
            // A refused registration changes nothing of the session.
            const SessionState& state = session_->state();
            QVERIFY2(state.authenticated && state.me.has_value(), qPrintable(describe(state)));
            // The limit answer is swallowed by the session: the user stays signed in with the
            // number that was typed.
            QCOMPARE(state.accountNumber, std::optional<QString>(number));
        });
    }

    void signInOperations_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("createAccount") << "createAccount";
        QTest::newRow("loginWithNumber, grouped with spaces and hyphens") << "loginWithNumber";
        QTest::newRow("recoverAndLogin") << "recoverAndLogin";
    }

    void signInOperations() {
        QFETCH(QString, operation);
        guarded([&] {
            makeSession();
            settle();
            // With an empty store the check ends signed out, which is the state each of the three
            // operations starts from.
            QCOMPARE(session_->state(), SessionState::signedOut());

            QString number;
            if (operation == QStringLiteral("createAccount")) {
                const AccountCreated created = await(session_->createAccount());
                number = created.accountNumber;
                // Compared before settle(), because the status read after the registration takes
                // the place of this one.
                QCOMPARE(session_->state().me, std::optional<Me>(created.me));
            } else {
                // The account belongs to another installation, so this one has nothing in its own
                // store and depends on what the user enters.
                MemorySecureStore otherStore;
                BffClient other(otherStore, backend_->baseUrl());
                await(other.loadToken());
                number = await(other.createAccount()).accountNumber;
                if (operation == QStringLiteral("loginWithNumber")) {
                    // Breaks the number into groups of four with mixed separators:
                    // 1234567812345678 becomes "1234 5678-1234 5678". The session has to take them
                    // out again.
                    const QString typed = number.left(4) + QStringLiteral(" ") + number.mid(4, 4) +
                                          QStringLiteral("-") + number.mid(8, 4) +
                                          QStringLiteral(" ") + number.mid(12);
                    await(session_->loginWithNumber(typed));
                } else {
                    const QString email = QStringLiteral("owner@example.org");
                    // The address has to be linked to the account before it can be used to recover
                    // it. The code that would arrive by mail is read from the backend instead.
                    const OtpStart link = await(other.linkEmailStart(email));
                    const QString linkCode =
                        await(backend_->get(QStringLiteral("/test/otp?email=") + email))
                            .toObject()
                            .value(QStringLiteral("code"))
                            .toString();
                    await(other.linkEmailVerify(linkCode, link.requestId));

                    // Recovery starts a request of its own, so the code is fetched again and used
                    // with the new request id; the one from linking belongs to the other request.
                    const OtpStart recovery = await(session_->recoveryStart(email));
                    const QString code =
                        await(backend_->get(QStringLiteral("/test/otp?email=") + email))
                            .toObject()
                            .value(QStringLiteral("code"))
                            .toString();
                    // The user has typed only an address and a code, so the number returned here
                    // is how they learn it again.
                    QCOMPARE(await(session_->recoverAndLogin(code, recovery.requestId)), number);
                }
            }
            settle();

            const SessionState& state = session_->state();
            QVERIFY(!state.bootstrapping);
            QVERIFY(state.authenticated);
            QVERIFY(state.me.has_value());
            QCOMPARE(state.accountNumber, std::optional<QString>(number));
            QCOMPARE(state.storageError, std::nullopt);
            // The number has to be stored without the separators, since a silent log-in later uses
            // it from there.
            QCOMPARE(store_->value(numberKey), std::optional<QString>(number));
            // Registered right after signing in, and the status shows it.
            QCOMPARE(registrations(), 1);
            QCOMPARE(state.me->devices->thisDeviceRegistered, std::optional<bool>(true));
        });
    }

    void leavingTheAccount_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("deleteStatus");  // 0: answered normally
        QTest::addColumn<QString>("failure");   // empty: none
        QTest::addColumn<bool>("signedOut");

        QTest::newRow("signOut") << "signOut" << 0 << "" << true;
        QTest::newRow("deleteAccount") << "deleteAccount" << 0 << "" << true;
        // A refusal does not undo everything: the tunnel has already been taken down by then, but
        // the state and the stored identity stay as they were.
        QTest::newRow("deleteAccount refused: still signed in")
            << "deleteAccount" << 500 << "BffHttpError status=500" << false;
    }

    void leavingTheAccount() {
        QFETCH(QString, operation);
        QFETCH(int, deleteStatus);
        QFETCH(QString, failure);
        QFETCH(bool, signedOut);

        guarded([&] {
            const QString number = newAccount(*store_, true);
            const std::optional<QString> deviceId = store_->value(deviceIdKey);
            makeSession();
            settle();
            // The session did not build the VPN holder by itself.
            QCOMPARE(vpnReads_, 0);
            QVERIFY(!vpn_);
            // Goes through vpn() directly, so the counter stays at 0 and the single read expected
            // later can only come from the session.
            tunnelUp();

            // What the session looked like when the tunnel was asked to come down.
            std::optional<bool> authenticatedAtStop;
            // Optional, so that a tunnel that was not taken down at all can be told from one taken
            // down after the token was gone.
            std::optional<bool> tokenAtStop;
            // The context object for the connection. It is declared after the two optionals and so
            // is destroyed before them, which ends the connection while the variables captured by
            // the handler still exist.
            const QObject watching;
            connect(vpn_.get(), &VpnNotifier::stateChanged, &watching,
                    [&](const VpnUiState& vpnState) {
                        // Runs inside the signal, so it sees the session exactly when the tunnel
                        // begins to come down. Only the first such moment is kept.
                        if (vpnState.stage == VpnStage::disconnecting && !authenticatedAtStop) {
                            authenticatedAtStop = session_->state().authenticated;
                            tokenAtStop = store_->value(tokenKey).has_value();
                        }
                    });
            if (deleteStatus != 0) {
                force(forcedAnswer(QStringLiteral("DELETE"), QStringLiteral("/api/account"),
                                   deleteStatus));
            }
            // A copy for the refused row, where the session must end up just as it was.
            const SessionState before = session_->state();

            const auto outcome =
                runTask(operation == QStringLiteral("signOut") ? session_->signOut()
                                                               : session_->deleteAccount());
            QCOMPARE(outcome.failure(), failure);
            // An empty failure text is not enough by itself; the task also has to have run to its
            // end.
            QVERIFY(outcome.finished);

            // The tunnel is stopped once, and the session asks for its holder once, in all three
            // rows.
            QCOMPARE(engine_->stopCalls, 1);
            QCOMPARE(vpnReads_, 1);
            // The tunnel has to come down while the user is still signed in and the token is still
            // stored. Signing out first would leave it running under an identity that is already
            // gone.
            QCOMPARE(authenticatedAtStop, std::optional<bool>(true));
            QCOMPARE(tokenAtStop, std::optional<bool>(true));
            QCOMPARE(session_->state(), signedOut ? SessionState::signedOut() : before);
            QCOMPARE(store_->value(tokenKey).has_value(), !signedOut);
            QCOMPARE(store_->value(numberKey).has_value(), !signedOut);
            QCOMPARE(store_->value(deviceIdKey), deviceId);

            // Signing in again: the account is still there unless it was deleted, and the
            // same device id goes out.
            const auto again = runTask(session_->loginWithNumber(number));
            // True only where the account is really gone. In the refused row the account still
            // exists, so logging in again has to work.
            const bool deleted = operation == QStringLiteral("deleteAccount") && signedOut;
            QCOMPARE(again.failure(),
                     deleted ? QStringLiteral("InvalidAccountNumberException") : QString());
            settle();
            if (!deleted) {
                const QJsonArray sent = requests(QStringLiteral("POST"), "/api/devices");
                QVERIFY(!sent.isEmpty());
                // The setup's own registration comes first in the record, so the last one belongs
                // to the log-in just made. The id is checked in the body and in the header, as
                // both must name the same device.
                QCOMPARE(sent.last()[QStringLiteral("body")][QStringLiteral("deviceId")].toString(),
                         deviceId.value_or(QString()));
                QCOMPARE(sent.last()[QStringLiteral("headers")][QStringLiteral("x-device-id")]
                             .toString(),
                         deviceId.value_or(QString()));
            }
        });
    }

    void trimsWhatTheUserTyped_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        // A %1 stands for a code that is known only when the test runs. It is filled into both
        // texts, so the row still describes just the space around it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");

        QTest::newRow("redeem") << "redeem"
                                << "/api/redeem"
                                << "code"
                                << " \t%1 \n"
                                << "%1";
        QTest::newRow("redeem keeps inner hyphens") << "redeem"
                                                    << "/api/redeem"
                                                    << "code"
                                                    << "  %1"
                                                    << "%1";
        // Only the outer space goes. The capitals have to arrive as typed, so the address is not
        // changed to lower case.
        QTest::newRow("linkEmailStart") << "linkEmailStart"
                                        << "/api/account/email"
                                        << "email"
                                        << "  Owner@Example.org\t"
                                        << "Owner@Example.org";
        QTest::newRow("recoveryStart") << "recoveryStart"
                                       << "/api/recovery/email"
                                       << "email"
                                       << "\nowner@example.org  "
                                       << "owner@example.org";
    }

    void trimsWhatTheUserTyped() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, sent);

        guarded([&] {
            newAccount(*store_, true);
            makeSession();
            settle();
            if (operation == QStringLiteral("redeem")) {
                // Both redeem rows take the first code on the list. This works because init()
                // resets the backend between them.
                const QString code = await(backend_->get(QStringLiteral("/test/prepaid-codes")))
                                         .toObject()
                                         .value(QStringLiteral("codes"))
                                         .toArray()
                                         .first()
                                         .toString();
                // QFETCH made local copies, so filling them in leaves the row itself untouched.
                typed = typed.arg(code);
                sent = sent.arg(code);
                const RedeemOutcome outcome = await(session_->redeem(typed));
                // The returned status goes into the state; the rest stays.
                QCOMPARE(outcome.me.status, SubscriptionStatus::active);
                // The status in the answer is used directly, with no settle() in between, so the
                // plan shows as active as soon as the call returns.
                QCOMPARE(session_->state().me, std::optional<Me>(outcome.me));
                QVERIFY(session_->state().authenticated);
            } else if (operation == QStringLiteral("linkEmailStart")) {
                await(session_->linkEmailStart(typed));
            } else {
                await(session_->recoveryStart(typed));
            }
            const QJsonArray matching = requests(QStringLiteral("POST"), path);
            // The count is checked first: it shows that nothing was sent twice and that first()
            // has an element to return.
            QCOMPARE(matching.size(), 1);
            QCOMPARE(matching.first()[QStringLiteral("body")][field].toString(), sent);
        });
    }

    void emailChangesShowAfterwards() {
        guarded([&] {
            newAccount(*store_, true);
            makeSession();
            settle();
            QVERIFY(!session_->state().me->hasRecoveryEmail);

            const QString email = QStringLiteral("owner@example.org");
            const OtpStart link = await(session_->linkEmailStart(email));
            const QString code = await(backend_->get(QStringLiteral("/test/otp?email=") + email))
                                     .toObject()
                                     .value(QStringLiteral("code"))
                                     .toString();
            // The state is read right after the call with no settle(), so the operation itself has
            // to bring the new status in before it ends. The same holds for unlinking below.
            await(session_->linkEmailVerify(code, link.requestId));
            QVERIFY(session_->state().me->hasRecoveryEmail);

            await(session_->unlinkEmail());
            QVERIFY(!session_->state().me->hasRecoveryEmail);
        });
    }

    void failuresPassOnUnchanged_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        // Decides how the failure is made: a real path gets a forced answer, "offline" puts the
        // client on a closed port, and an empty path makes the store refuse to remove.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("failure");

        // Shared by the throttled rows. The same 429 has to give a ThrottledException for creating
        // an account but an OtpThrottledException where a mail is sent.
        const QJsonObject wait{{QStringLiteral("retryAfterSec"), 7}};
        QTest::newRow("createAccount")
            << "createAccount"
            << "POST"
            << "/api/account" << 429 << wait << "ThrottledException retryAfterSec=7";
        QTest::newRow("loginWithNumber")
            << "loginWithNumber"
            << "POST"
            << "/api/auth/account" << 400 << QJsonObject{} << "InvalidAccountNumberException";
        QTest::newRow("recoveryStart")
            << "recoveryStart"
            << "POST"
            << "/api/recovery/email" << 429 << wait << "OtpThrottledException retryAfterSec=7";
        // The number of attempts left travels from the body into the exception, so a screen can
        // show it.
        QTest::newRow("recoverAndLogin")
            << "recoverAndLogin"
            << "POST"
            << "/api/recovery/verify" << 400 << QJsonObject{{QStringLiteral("attemptsLeft"), 2}}
            << "OtpInvalidCodeException attemptsLeft=2";
        QTest::newRow("linkEmailStart")
            << "linkEmailStart"
            << "POST"
            << "/api/account/email" << 429 << wait << "OtpThrottledException retryAfterSec=7";
        QTest::newRow("linkEmailVerify")
            << "linkEmailVerify"
            << "POST"
            << "/api/account/email/verify" << 410 << QJsonObject{} << "OtpExpiredException";
        // A status without a meaning of its own for this operation stays a general BffHttpError
        // that carries the number.
        QTest::newRow("unlinkEmail")
            << "unlinkEmail"
            << "DELETE"
            << "/api/account/email" << 500 << QJsonObject{} << "BffHttpError status=500";
        // Without a connection: the failure that has no status comes through as well.
        QTest::newRow("startFreePlan")
            << "startFreePlan"
            << ""
            << "offline" << 0 << QJsonObject{} << "BffHttpError status=none";
        QTest::newRow("redeem") << "redeem"
                                << "POST"
                                << "/api/redeem" << 400 << QJsonObject{}
                                << "RedeemInvalidCodeException";
        QTest::newRow("deleteAccount")
            << "deleteAccount"
            << "DELETE"
            << "/api/account" << 403 << QJsonObject{} << "BffHttpError status=403";
        // The store cannot forget the identity.
        QTest::newRow("signOut") << "signOut"
                                 << ""
                                 << "" << 0 << QJsonObject{}
                                 << "SecureStoreError code=AccessDenied";
    }

    void failuresPassOnUnchanged() {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, failure);

        guarded([&] {
            // The device is registered, so no registration of the session's own is left to change
            // the state during the test.
            newAccount(*store_, true);
            if (path == QStringLiteral("offline")) {
                client_ = std::make_unique<BffClient>(*store_, closedPort());
            }
            makeSession();
            settle();
            const SessionState before = session_->state();
            if (path == QStringLiteral("offline")) {
                // Being offline must leave the session signed in, so that the operation below
                // really starts from an account and fails for lack of a connection.
                QVERIFY(before.authenticated);
            } else if (!path.isEmpty()) {
                // Queued after settle(), so that the operation under test gets the answer and not
                // the start-up check.
                force(forcedAnswer(method, path, status, body));
            } else {
                store_->failWithCode(MemorySecureStore::Operation::remove,
                                     QStringLiteral("AccessDenied"));
            }
            // Made after the start-up check, so any change recorded comes from the failed
            // operation.
            QSignalSpy changes(session_.get(), &SessionNotifier::stateChanged);

            const QString email = QStringLiteral("owner@example.org");
            TaskOutcome<void> outcome;
            // Lets operations with different result types share one outcome: the result is
            // dropped, while an exception still passes through co_await. The task is taken by
            // value and so lives as long as the coroutine, and the lambda captures nothing that
            // could go away first.
            auto drop = [](auto task) -> QCoro::Task<> { co_await task; };
            if (operation == QStringLiteral("createAccount")) {
                outcome = runTask(drop(session_->createAccount()));
            } else if (operation == QStringLiteral("loginWithNumber")) {
                // The number, like the codes and request ids below, is arbitrary: the forced
                // answer decides the outcome.
                outcome = runTask(session_->loginWithNumber(QStringLiteral("1234567812345678")));
            } else if (operation == QStringLiteral("recoveryStart")) {
                outcome = runTask(drop(session_->recoveryStart(email)));
            } else if (operation == QStringLiteral("recoverAndLogin")) {
                outcome = runTask(drop(
                    session_->recoverAndLogin(QStringLiteral("123456"), QStringLiteral("r-1"))));
            } else if (operation == QStringLiteral("linkEmailStart")) {
                outcome = runTask(drop(session_->linkEmailStart(email)));
            } else if (operation == QStringLiteral("linkEmailVerify")) {
                outcome = runTask(
                    session_->linkEmailVerify(QStringLiteral("123456"), QStringLiteral("r-1")));
            } else if (operation == QStringLiteral("unlinkEmail")) {
                outcome = runTask(session_->unlinkEmail());
            } else if (operation == QStringLiteral("startFreePlan")) {
                outcome = runTask(drop(session_->startFreePlan()));
            } else if (operation == QStringLiteral("redeem")) {
                outcome = runTask(drop(session_->redeem(QStringLiteral("NOPE-NOPE-NOPE"))));
            } else if (operation == QStringLiteral("deleteAccount")) {
                outcome = runTask(session_->deleteAccount());
            } else {
                outcome = runTask(session_->signOut());
            }
            // Also covers work that the operation might have left behind, so a late change would
            // still be counted below.
            settle();

            QVERIFY(outcome.finished);
            QCOMPARE(outcome.failure(), failure);
            // A failed operation publishes nothing new.
            QCOMPARE(changes.size(), 0);
            QCOMPARE(session_->state(), before);
        });
    }

    void staleStatusDoesNotSignBackIn() {
        guarded([&] {
            newAccount(*store_, true);
            makeSession();
            settle();
            // The status asked for before signing out arrives after it: signing out here
            // needs no request, so it ends before the status is answered.
            session_->refreshInBackground();
            await(session_->signOut());
            // Checked at once, while the answer to the refresh is still to come, and again after
            // it has arrived.
            QCOMPARE(session_->state(), SessionState::signedOut());
            // Lets the late answer come in. Without this wait the second check would prove
            // nothing.
            settle();
            // It was answered, and changed nothing.
            QCOMPARE(requests(QStringLiteral("GET"), "/api/me").size(), 2);
            QCOMPARE(session_->state(), SessionState::signedOut());
        });
    }

    void destroyingTheHolderMidFlightIsSafe_data() {
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // Counts the requests of the whole test, the setup's included. The refresh row expects 1
        // because newAccount() registered the device; the registration row expects the one status
        // read of the start-up check.
        QTest::addColumn<int>("expectedRequests");

        // Each case delays the request under way; once it is answered, the follow-up a live
        // holder would have made must not be made.
        QTest::newRow("start-up check: no registration follows") << "start-up"
                                                                 << "POST"
                                                                 << "/api/devices" << 0;
        QTest::newRow("registration: no refresh follows") << "registration"
                                                          << "GET"
                                                          << "/api/me" << 1;
        QTest::newRow("refresh from QML: no registration follows") << "refresh"
                                                                   << "POST"
                                                                   << "/api/devices" << 1;
    }

    void destroyingTheHolderMidFlightIsSafe() {
        QFETCH(QString, during);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, expectedRequests);

        guarded([&] {
            // The other two cases need an unregistered device so that a registration is due. In
            // the refresh case one at start-up would blur the count.
            const bool registered = during == QStringLiteral("refresh");
            newAccount(*store_, registered);
            // Long enough for the holder to be destroyed while the request is still unanswered.
            const int delayMs = 300;
            if (during == QStringLiteral("start-up")) {
                // Only delayed, not changed: the answer will still say that the device is missing,
                // so a live holder would go on to register it.
                force(forcedAnswer(QStringLiteral("GET"), QStringLiteral("/api/me"), 0,
                                   QJsonValue(), delayMs));
            } else if (during == QStringLiteral("registration")) {
                force(forcedAnswer(QStringLiteral("POST"), QStringLiteral("/api/devices"), 0,
                                   QJsonValue(), delayMs));
            }
            makeSession();
            if (during == QStringLiteral("registration")) {
                // The registration starts as soon as the status is published.
                QTRY_VERIFY(session_->state().me.has_value());
            } else if (during == QStringLiteral("refresh")) {
                // The start-up check has to be over first, or it would use up the delayed answer
                // meant for the refresh.
                settle();
                // A status saying this device is missing, delayed.
                force(forcedAnswer(
                    QStringLiteral("GET"), QStringLiteral("/api/me"), 200,
                    QJsonObject{{QStringLiteral("status"), QStringLiteral("NONE")},
                                {QStringLiteral("devices"),
                                 QJsonObject{{QStringLiteral("count"), 1},
                                             {QStringLiteral("limit"), 5},
                                             {QStringLiteral("thisDeviceRegistered"), false}}}},
                    delayMs));
                // The forced status shows a free slot and an unregistered device, which is exactly
                // what makes a live holder register.
                session_->refreshInBackground();
            }

            // Waits for the work under way to end after the holder is gone.
            QCoro::Task<> leftBehind = session_->settled();
            // The task had to be taken before this, since settled() cannot be called on a holder
            // that is gone. The client and the store stay alive until cleanup(), so the request
            // under way still has what it uses.
            session_.reset();
            // The task is moved in because it has a single owner. It has to finish although the
            // holder no longer exists, neither hanging nor throwing.
            const auto outcome = runTask(std::move(leftBehind));
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));

            QCOMPARE(requests(method, path).size(), expectedRequests);
        });
    }
};

QTEST_GUILESS_MAIN(SessionNotifierTest)
#include "tst_session_notifier.moc"
