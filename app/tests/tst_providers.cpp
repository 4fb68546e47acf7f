// The provider container and its small providers: the retry policy of asynchronous values in
// virtual time, the version text, the language override, and one object per provider.

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "state/async_value.h"
#include "state/locale_controller.h"
#include "state/providers.h"
#include "state/vpn_notifier.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"

using std::chrono::milliseconds;

namespace {

// A computation that fails its first `failures` runs, recording when each run began.
struct FlakyComputation {
    // Held by reference, so the clock has to outlive the computation; the tests declare it first
    // for that reason of scope.
    VirtualClock& clock;
    int failures;
    QList<milliseconds> runs;

    // The coroutine never suspends and a QCoro task starts eagerly, so a run is over by the time
    // the call returns. Its frame still reaches the fields through `this`, so the object must live
    // as long as the task.
    QCoro::Task<int> operator()() {
        runs.append(clock.now());
        // The run is already recorded here, so with 3 failures runs 1 to 3 throw and run 4
        // succeeds.
        if (runs.size() <= failures) {
            throw std::runtime_error("backend away");
        }
        // The result is the number of the run, which lets a test tell which run produced the value
        // it reads.
        co_return int(runs.size());
    }
};

}  // namespace

// Qt Test calls each private slot as a test and feeds it the rows of the slot with the same name
// plus `_data`. Stores and clocks are locals of each test, so no state passes from one to the
// next.
class ProvidersTest : public QObject {
    Q_OBJECT

private slots:
    void retriesWithDoublingWaits_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("published");  // the value, else the failure
        // One run plus ten retries makes eleven runs at most. Ten failures therefore still end in
        // a value on run 11, while eleven failures use up every run.
        QTest::newRow("recovers on the third retry") << 3 << true;
        QTest::newRow("recovers on the last retry") << 10 << true;
        QTest::newRow("retries spent") << 11 << false;
    }

    void retriesWithDoublingWaits() {
        QFETCH(int, failures);
        QFETCH(bool, published);
        VirtualClock clock;
        // Shared between the lambda and the test, so that the test can read the recorded runs
        // afterwards.
        auto computation = std::make_shared<FlakyComputation>(clock, failures);
        AsyncValue<int> value([computation] { return (*computation)(); }, clock);
        QSignalSpy changes(&value, &AsyncValueBase::changed);

        value.watch();
        // A second watcher must not start a second computation; the run count and the signal count
        // below would both show it.
        value.watch();
        // Well past every wait: retries are spent by then whatever happens.
        clock.advance(std::chrono::minutes(2));

        // The wait doubles from 200 ms up to a ceiling of 6400 ms. The ten waits add up to 38.2
        // seconds, well inside the two minutes advanced.
        const QList<int> delays{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400};
        // 3 failures give 4 runs and 10 give 11; 11 failures would need a twelfth run, so the
        // count stays at 11.
        const int runs = std::min(failures + 1, 11);
        QCOMPARE(computation->runs.size(), runs);
        milliseconds at{0};
        for (int run = 1; run < runs; ++run) {
            // Run times are sums of the waits before them: with 3 failures the retries are due at
            // 200, 600 and 1400 ms. Exact comparison works because the time is virtual.
            at += milliseconds(delays[run - 1]);
            QCOMPARE(computation->runs[run], at);
        }
        QVERIFY(!value.loading());
        QCOMPARE(value.value().has_value(), published);
        QCOMPARE(value.hasError(), !published);
        if (!published) {
            QCOMPARE(value.errorText(), QStringLiteral("backend away"));
        }
        // Loading once, then the outcome: the retries are not shown.
        QCOMPARE(changes.size(), 2);
    }

    // What sets this case apart is the exception type: a `std::logic_error` ends the computation
    // at once, where the `std::runtime_error` of FlakyComputation is retried.
    void programmingErrorsAreNotRetried() {
        VirtualClock clock;
        int runs = 0;
        AsyncValue<int> value(
            [&runs]() -> QCoro::Task<int> {
                ++runs;
                throw std::logic_error("index out of range");
                // Never reached, but its presence makes the lambda a coroutine, so the exception
                // is kept in the task instead of leaving the call itself.
                co_return 0;
            },
            clock);
        value.watch();
        clock.advance(std::chrono::minutes(1));
        // One minute exceeds the 38.2 seconds that a full set of retries takes, so a single run
        // means none was scheduled.
        QCOMPARE(runs, 1);
        QCOMPARE(value.errorText(), QStringLiteral("index out of range"));
    }

    void invalidationComputesAtOnce() {
        VirtualClock clock;
        auto computation = std::make_shared<FlakyComputation>(clock, 1);
        AsyncValue<int> value([computation] { return (*computation)(); }, clock);
        value.watch();
        QCOMPARE(computation->runs.size(), 1);
        // The first run has already failed, yet the value still counts as loading while a retry is
        // pending.
        QVERIFY(value.loading());
        // Instead of waiting out the 200 ms, a screen's retry runs it now...
        value.invalidate();
        QCOMPARE(computation->runs.size(), 2);
        QCOMPARE(value.value(), std::optional<int>(2));
        // ...and the abandoned retry does not run it again.
        clock.advance(std::chrono::seconds(10));
        QCOMPARE(computation->runs.size(), 2);
        // Invalidation also recomputes a value that succeeded; 3 is the result of the third run.
        value.invalidate();
        QCOMPARE(value.value(), std::optional<int>(3));
    }

    void retryDelays() {
        // The argument counts retries from zero: 200 ms doubled five times is 6400 ms, and index
        // 9, the last of the ten retries, stays at that ceiling.
        QCOMPARE(AsyncValueBase::retryDelay(0), milliseconds(200));
        QCOMPARE(AsyncValueBase::retryDelay(5), milliseconds(6400));
        QCOMPARE(AsyncValueBase::retryDelay(9), milliseconds(6400));
    }

    void appVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0.3 (7)") << "1.0.3"
                                   << "7"
                                   << "1.0.3 (7)";
        QTest::newRow("2.1.0 (15)") << "2.1.0"
                                    << "15"
                                    << "2.1.0 (15)";
    }

    void appVersion() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, text);
        MemorySecureStore store;
        VirtualClock clock;
        Providers providers(store, clock, AppConfig::builtIn(), {}, AppInfo{version, build});
        // Watching starts the computation, so it has to come before the value is read.
        providers.appVersion().watch();
        QCOMPARE(providers.appVersion().value(), std::optional<QString>(text));
    }

    void thisBuildsVersion() {
        const AppInfo info = appInfoOfThisBuild();
        QVERIFY(!info.versionName.isEmpty());
        QVERIFY(!info.buildNumber.isEmpty());
        // Checks the format against the build's own fields, so the test holds whatever the version
        // number is.
        QCOMPARE(appVersionText(info),
                 info.versionName + QStringLiteral(" (") + info.buildNumber + QStringLiteral(")"));
    }

    void eachProviderHandsOutOneObject() {
        MemorySecureStore store;
        VirtualClock clock;
        int enginesMade = 0;
        Providers providers(store, clock, AppConfig::builtIn(), [&enginesMade] {
            ++enginesMade;
            return std::make_unique<FakeVpnEngine>();
        });
        // Building the container makes no engine; the factory first runs when the VPN notifier is
        // asked for.
        QCOMPARE(enginesMade, 0);
        VpnNotifier& vpn = providers.vpn();
        QCOMPARE(enginesMade, 1);
        QCOMPARE(&providers.vpn(), &vpn);
        // The notifier and this accessor share one engine, as the unchanged count on the next line
        // confirms.
        QCOMPARE(&providers.vpnEngine(), &providers.vpnEngine());
        QCOMPARE(enginesMade, 1);
        QCOMPARE(&providers.bffClient(), &providers.bffClient());
        QCOMPARE(&providers.locale(), &providers.locale());
        QCOMPARE(&providers.servers(), &providers.servers());
    }

    void devicesAreReleasedWhenNoLongerWatched() {
        MemorySecureStore store;
        VirtualClock clock;
        AppConfig config = AppConfig::builtIn();
        // Nothing listens there: the fetch fails at once and waits for a retry that virtual
        // time never reaches, so the value stays loading while it is watched.
        config.bffBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        Providers providers(store, clock, config, [] { return std::make_unique<FakeVpnEngine>(); });
        auto first = providers.devices();
        first->watch();
        QVERIFY(first->loading());
        auto second = providers.devices();
        QCOMPARE(second.get(), first.get());
        // The second handle sees the loading begun through the first, without a watch of its own.
        QVERIFY(second->loading());

        first.reset();
        // Both handles must go before the value is released, since the container itself does not
        // keep it alive. The checks below look at state because a new object could reuse the old
        // address.
        second.reset();
        auto again = providers.devices();
        // A fresh value that nobody has watched yet: it fetches anew on its first watch.
        QVERIFY(!again->loading());
        QVERIFY(!again->value().has_value());
    }

    void storedLocaleIsLoaded_data() {
        QTest::addColumn<QString>("stored");  // "-": nothing, "!": the read fails
        QTest::addColumn<QString>("code");
        QTest::newRow("es stored") << "es"
                                   << "es";
        QTest::newRow("nothing stored") << "-"
                                        << "";
        QTest::newRow("unreadable") << "!"
                                    << "";
    }

    void storedLocaleIsLoaded() {
        QFETCH(QString, stored);
        QFETCH(QString, code);
        MemorySecureStore store;
        if (stored == QStringLiteral("!")) {
            // A failed read ends like an empty store, with no language override. The store is
            // prepared before the controller is built, which loads from it without being asked.
            store.failWithCode(MemorySecureStore::Operation::read, QStringLiteral("locked"));
        } else if (stored != QStringLiteral("-")) {
            store.set(LocaleController::localeOverrideKey, stored);
        }
        LocaleController controller(store);
        // Polls while running the event loop, so the load may finish after the constructor
        // returns.
        QTRY_COMPARE(controller.languageCode(), code);
    }

    void settingTheLocale() {
        MemorySecureStore store;
        LocaleController controller(store);
        QSignalSpy changes(&controller, &LocaleController::localeChanged);
        QVERIFY(runTask(controller.set(QStringLiteral("es"))).succeeded());
        QCOMPARE(controller.locale(), std::optional<QString>("es"));
        QCOMPARE(store.value(LocaleController::localeOverrideKey), std::optional<QString>("es"));
        QVERIFY(runTask(controller.set(std::nullopt)).succeeded());
        QVERIFY(!controller.locale());
        // Clearing the override removes the stored entry instead of writing an empty one.
        QVERIFY(!store.value(LocaleController::localeOverrideKey));
        // One signal for each of the two calls to `set`.
        QCOMPARE(changes.size(), 2);
    }

    void failedStoreWriteReachesTheCallerAndKeepsTheChoice() {
        MemorySecureStore store;
        LocaleController controller(store);
        store.failWithCode(MemorySecureStore::Operation::write, QStringLiteral("denied"));
        const auto outcome = runTask(controller.set(QStringLiteral("en")));
        QVERIFY(outcome.failed());
        // The failure is reported to the caller, but the choice stays in effect in memory although
        // it was not stored.
        QCOMPARE(controller.locale(), std::optional<QString>("en"));
    }
};

// Runs on a QCoreApplication: there is an event loop for the polling checks, and no display is
// needed.
QTEST_GUILESS_MAIN(ProvidersTest)
#include "tst_providers.moc"
