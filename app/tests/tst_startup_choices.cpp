// How the app starts with the session: the XDG autostart entry written and removed for real
// in a configuration folder of the test's own, the two choices kept in the store, the entry
// following the stored choice at start, and the connection made at start only when chosen,
// signed in and with no tunnel found running; against the stand-in backend.

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "app/login_item.h"
#include "app/startup_choices.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/running_app.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"

namespace {

// The choices, made and read back as at a start of the app.
std::unique_ptr<StartupChoices> restoredChoices(MemorySecureStore& store, LoginItem& item) {
    // The store and the item are passed by reference and stay the caller's. A test can therefore
    // build a second set of choices on the same two objects and see what a next start would see.
    auto choices = std::make_unique<StartupChoices>(store, item);
    // Waits with the event loop running for at most 5 s. A null result means the choices were not
    // restored in time, so callers check it before going on.
    if (!QTest::qWaitFor([&] { return choices->restored(); }, 5000)) {
        return nullptr;
    }
    return choices;
}

// A file that is missing or cannot be opened reads as empty text, so a check for a line in it
// fails like any other mismatch.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// The configuration folder and the backend process are shared by all tests here, while each test
// makes its own store. What could leak from one test to the next is the autostart entry, which
// init() removes.
class StartupChoicesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    // Null until initTestCase() has run; providersOn() and the sign-in steps dereference it
    // without a check.
    std::unique_ptr<DevbackendProcess> backend_;

    VirtualClock clock_;

    // The app's shared objects on `store` and the stand-in backend, with an engine that only
    // records; `engine` is set when the app first reaches for it.
    std::unique_ptr<Providers> providersOn(MemorySecureStore& store, FakeVpnEngine*& engine) {
        // The factory keeps a reference to the caller's `engine` pointer, so that variable must
        // outlive the returned object. Callers declare it first, which makes it the last of the
        // two to go.
        return std::make_unique<Providers>(store, clock_,
                                           RunningApp::configFor(backend_->baseUrl()), [&engine] {
                                               // The raw pointer is taken before ownership leaves
                                               // with the return. The app owns the engine from then
                                               // on, and the pointer is good only as long as the
                                               // app lives.
                                               auto made = std::make_unique<FakeVpnEngine>();
                                               engine = made.get();
                                               return made;
                                           });
    }

    QString entryPath() const {
        return config_.filePath(QStringLiteral("autostart/zemora.desktop"));
    }

private slots:
    // XDG_CONFIG_HOME is set before a test makes a LoginItem, so entries go to the temporary
    // folder and not to the autostart folder of whoever runs the tests.
    void initTestCase() {
        QVERIFY(config_.isValid());
        // The desktop's autostart folder is the one under XDG_CONFIG_HOME.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    // Runs before every test function and every data row. The result of the removal is ignored,
    // because usually there is no entry to remove.
    void init() { QFile::remove(entryPath()); }

    void autostartEntry_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // The path is put in quotes even when nothing in it needs them.
        QTest::newRow("plain path") << "/usr/bin/zemora"
                                    << "Exec=\"/usr/bin/zemora\" --autostart";
        // The Exec key's escapes, doubled once more for the file's string escapes.
        QTest::newRow("a space, a dollar, a percent")
            << "/opt/my apps/$z/50%/zemora"
            << "Exec=\"/opt/my apps/\\\\$z/50%%/zemora\" --autostart";
        QTest::newRow("a quote and a backslash")
            << "/home/a\"b\\c/zemora"
            << "Exec=\"/home/a\\\\\"b\\\\\\\\c/zemora\" --autostart";
    }

    void autostartEntry() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const auto item = LoginItem::forPlatform(program);
        QVERIFY(!item->enabled());
        QVERIFY(item->setEnabled(true));
        QVERIFY(item->enabled());
        // Split into lines so that the checks below compare whole lines: extra text before or
        // after the expected Exec line would fail.
        const QStringList lines = fileText(entryPath()).split(u'\n');
        QCOMPARE(lines.value(0), u"[Desktop Entry]"_qs);
        QVERIFY2(lines.contains(u"Type=Application"_qs), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(u'\n')));
        QVERIFY(item->setEnabled(false));
        QVERIFY(!item->enabled());
        QVERIFY(!QFile::exists(entryPath()));
        // Removing what is not there is no failure.
        QVERIFY(item->setEnabled(false));
    }

    void choicesAreStoredAndReadBack() {
        MemorySecureStore store;
        const auto item = LoginItem::forPlatform(u"/usr/bin/zemora"_qs);
        auto choices = restoredChoices(store, *item);
        QVERIFY(choices);
        QVERIFY(!choices->launchAtLogin());
        QVERIFY(!choices->connectAtStart());
        choices->setLaunchAtLogin(true);
        choices->setConnectAtStart(true);
        // The setters return before their effects can be relied on; settled() is awaited before
        // the store and the entry are looked at.
        QVERIFY(runTask(choices->settled()).succeeded());
        QCOMPARE(store.value(StartupChoices::launchAtLoginKey), std::optional<QString>(u"1"_qs));
        QCOMPARE(store.value(StartupChoices::connectAtStartKey), std::optional<QString>(u"1"_qs));
        QVERIFY(item->enabled());

        // A second object on the same store plays the next start of the app, so what it reports
        // can only come from what was stored.
        auto next = restoredChoices(store, *item);
        QVERIFY(next);
        QVERIFY(next->launchAtLogin());
        QVERIFY(next->connectAtStart());
        next->setLaunchAtLogin(false);
        QVERIFY(runTask(next->settled()).succeeded());
        // Switching off stores "0" and does not remove the key. That keeps "switched off" apart
        // from "never chosen", which are treated differently when an entry is found at start.
        QCOMPARE(store.value(StartupChoices::launchAtLoginKey), std::optional<QString>(u"0"_qs));
        QVERIFY(!item->enabled());
    }

    void theEntryFollowsTheStoredChoice_data() {
        QTest::addColumn<QString>("stored");  // "-": nothing stored
        QTest::addColumn<bool>("entryBefore");
        QTest::addColumn<bool>("entryAfter");
        QTest::newRow("on, entry missing: written again") << "1" << false << true;
        QTest::newRow("on, entry there: written for this program") << "1" << true << true;
        QTest::newRow("off, an entry left behind: removed") << "0" << true << false;
        QTest::newRow("never chosen: an entry of the user's own stays") << "-" << true << true;
    }

    void theEntryFollowsTheStoredChoice() {
        QFETCH(QString, stored);
        QFETCH(bool, entryBefore);
        QFETCH(bool, entryAfter);
        MemorySecureStore store;
        if (stored != u"-") {
            store.set(StartupChoices::launchAtLoginKey, stored);
        }
        if (entryBefore) {
            // The entry is written for another path on purpose: in the row with "1" stored it must
            // name /usr/bin/zemora afterwards, so an entry merely left alone would fail.
            QVERIFY(LoginItem::forPlatform(u"/old/place/zemora"_qs)->setEnabled(true));
        }
        const auto item = LoginItem::forPlatform(u"/usr/bin/zemora"_qs);
        QVERIFY(restoredChoices(store, *item));
        QCOMPARE(item->enabled(), entryAfter);
        // The text is checked only when the choice is on; in the "-" row the entry still belongs
        // to the user and need not name this program.
        if (entryAfter && stored == u"1") {
            QVERIFY(fileText(entryPath()).contains(u"Exec=\"/usr/bin/zemora\" --autostart"_qs));
        }
    }

    void connectAtStart_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("connects");
        QTest::newRow("chosen and signed in: connects") << true << true << true;
        QTest::newRow("not chosen") << false << true << false;
        QTest::newRow("chosen, signed out") << true << false << false;
    }

    void connectAtStart() {
        QFETCH(bool, chosen);
        QFETCH(bool, signedIn);
        QFETCH(bool, connects);
        MemorySecureStore store;
        if (signedIn) {
            // A separate client creates the account on the same store, so the app built further
            // down starts with what this client left there.
            BffClient setup(store, backend_->baseUrl());
            QVERIFY(runTask(setup.loadToken()).succeeded());
            const auto created = runTask(setup.createAccount());
            QVERIFY2(created.succeeded(), qPrintable(created.describe()));
            QVERIFY(runTask(setup.registerDevice()).succeeded());
            QVERIFY(runTask(backend_->post(
                                u"/test/account"_qs,
                                QJsonObject{{u"accountNumber"_qs, created.value->accountNumber},
                                            {u"expireInSec"_qs, 3600}}))
                        .succeeded());
        }
        // Stored before StartupChoices is made, because the choice is read back from the store.
        store.set(StartupChoices::connectAtStartKey, chosen ? u"1"_qs : u"0"_qs);
        FakeVpnEngine* engine = nullptr;
        const auto app = providersOn(store, engine);
        Providers& providers = *app;
        const auto item = LoginItem::forPlatform(u"/usr/bin/zemora"_qs);
        StartupChoices choices(store, *item);
        // Called without waiting for the choices or the session, so the connection has to be held
        // back until both are known. providers.vpn() also makes the app create the engine, which
        // the checks below dereference.
        choices.connectWhenReady(providers.session(), providers.vpn());
        QTRY_VERIFY_WITH_TIMEOUT(!providers.session().state().bootstrapping, 10000);
        if (connects) {
            QTRY_COMPARE_WITH_TIMEOUT(engine->started.size(), 1, 10000);
            QCOMPARE(engine->adoptCalls, 1);
        } else {
            // A start that must not happen cannot be waited for, so the test gives it half a
            // second to show up.
            QTest::qWait(500);
            QCOMPARE(engine->started.size(), 0);
            QCOMPARE(providers.vpn().state().stage, VpnStage::disconnected);
        }
        // Only at start: a later disconnect and sign-in do not bring it back.
        const int starts = int(engine->started.size());
        // The refresh gives the session another change after start; the count must stay at 1 in
        // the connecting row and at 0 in the others.
        providers.session().refreshInBackground();
        QTest::qWait(300);
        QCOMPARE(int(engine->started.size()), starts);
    }

    void aTunnelFoundRunningIsNotStartedAgain() {
        MemorySecureStore store;
        BffClient setup(store, backend_->baseUrl());
        QVERIFY(runTask(setup.loadToken()).succeeded());
        QVERIFY(runTask(setup.createAccount()).succeeded());
        store.set(StartupChoices::connectAtStartKey, u"1"_qs);
        FakeVpnEngine* engine = nullptr;
        const auto app = providersOn(store, engine);
        Providers& providers = *app;
        // The holder starts up and finds the tunnel of an earlier run.
        VpnNotifier& vpn = providers.vpn();
        // Reported before connectWhenReady(), so the stage is already something other than
        // disconnected when the decision is made. The engine exists by now because providers.vpn()
        // was called.
        engine->report(VpnStatus{VpnStage::verifying});
        const auto item = LoginItem::forPlatform(u"/usr/bin/zemora"_qs);
        StartupChoices choices(store, *item);
        choices.connectWhenReady(providers.session(), vpn);
        QTRY_VERIFY_WITH_TIMEOUT(!providers.session().state().bootstrapping, 10000);
        QTest::qWait(300);
        QCOMPARE(engine->started.size(), 0);
        // The stage must also be untouched: the tunnel that was found is neither restarted nor
        // taken down.
        QCOMPARE(vpn.state().stage, VpnStage::verifying);
    }
};

QTEST_GUILESS_MAIN(StartupChoicesTest)
#include "tst_startup_choices.moc"
