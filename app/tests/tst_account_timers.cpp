// The account screens' waits in virtual time: the free plan wait (the polls every 3 s, the
// confirmation and the close 1.4 s later, the time-out, a failing refresh, and stopping) and
// the e-mail code's resend countdown.

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "components/free_plan_wait.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "screens/resend_countdown.h"
#include "support/virtual_clock.h"

using namespace std::chrono_literals;

namespace {

// A stand-in account status: each refresh takes `takes` on the clock, then makes the free
// plan active when its turn has come, or fails when told to.
struct Backend {
    // Held by reference, so the clock must outlive the backend and its refreshes. The tests
    // declare the clock first, which makes it the last to be destroyed.
    VirtualClock& clock;
    std::chrono::milliseconds takes{200};
    // Counts refreshes started, while finished counts those whose delay has ended, failed ones
    // included. The difference is the number still under way.
    int refreshes = 0;
    int finished = 0;
    // The refresh (counted from 1) after which the plan is active; 0 for never.
    int activeFrom = 0;
    // Read when a refresh ends, not when it starts, so a test can change the outcome of one
    // already running. The same holds for activeFrom.
    bool failing = false;
    bool active = false;

    // The coroutine frame keeps its own reference to the backend and none to the wait that called
    // it, so a refresh can run on after that wait is destroyed, as long as the backend lives.
    static QCoro::Task<> refresh(Backend& backend) {
        // Taken before the delay, so overlapping refreshes each keep their own number even when
        // others start in between.
        const int number = ++backend.refreshes;
        co_await backend.clock.delay(backend.takes);
        ++backend.finished;
        if (backend.failing) {
            throw std::runtime_error("the backend is not reachable");
        }
        if (backend.activeFrom > 0 && number >= backend.activeFrom) {
            backend.active = true;
        }
    }

    // Both callbacks hold this, so the backend must stay at its address and outlive the wait.
    // Declaring the wait after the backend ensures that.
    std::unique_ptr<FreePlanWait> wait() {
        return std::make_unique<FreePlanWait>(
            clock, [this] { return refresh(*this); }, [this] { return active; });
    }
};

}  // namespace

class AccountTimersTest : public QObject {
    Q_OBJECT

private slots:
    // The polls run at 3 s and 6 s, the second ends at 6.2 s and the close follows at 7.6 s. Most
    // steps stop 1 ms short of an event and then cross it, so a delay that is slightly off shows.
    void confirmedOnTheSecondPollClosesLater() {
        VirtualClock clock;
        Backend backend{clock};
        backend.activeFrom = 2;
        const auto wait = backend.wait();
        QSignalSpy closes(wait.get(), &FreePlanWait::closeRequested);
        wait->start();

        clock.advance(2999ms);
        QCOMPARE(backend.refreshes, 0);  // the first poll is 3 s after the start
        clock.advance(1ms);
        QCOMPARE(backend.refreshes, 1);
        // Moves from 3 s to 6.199 s: the second poll has started, and its refresh is 1 ms from its
        // end.
        clock.advance(3000ms + 199ms);
        QCOMPARE(backend.refreshes, 2);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::waiting);
        clock.advance(1ms);  // the second poll's refresh ends at 6.2 s
        QCOMPARE(wait->phase(), FreePlanWait::Phase::confirmed);
        QVERIFY(!wait->polling());

        clock.advance(1399ms);
        QCOMPARE(closes.count(), 0);
        clock.advance(1ms);
        QCOMPARE(closes.count(), 1);
        QCOMPARE(clock.now(), 7600ms);
        // No poll after the confirmation.
        clock.advance(30s);
        QCOMPARE(backend.refreshes, 2);
        QCOMPARE(closes.count(), 1);
    }

    void timesOutAtThePollThatEndsAfter180Seconds() {
        VirtualClock clock;
        Backend backend{clock};
        const auto wait = backend.wait();
        QSignalSpy phases(wait.get(), &FreePlanWait::phaseChanged);
        wait->start();

        // 180 s holds 60 ticks of 3 s. The limit is checked when a refresh ends: the 59th ended at
        // 177.2 s, and the 60th is still under way.
        clock.advance(180s);
        QCOMPARE(backend.refreshes, 60);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::waiting);
        // The poll started at the 180 s tick ends 200 ms later, past the limit.
        clock.advance(200ms);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::timedOut);
        // The single change is from waiting to timedOut; starting the wait reports none, although
        // the spy was there before it.
        QCOMPARE(phases.count(), 1);
        QVERIFY(!wait->polling());
        clock.advance(60s);
        QCOMPARE(backend.refreshes, 60);
    }

    void aPollEndingExactlyAt180SecondsDoesNotTimeOut() {
        VirtualClock clock;
        Backend backend{clock};
        backend.takes = 0ms;
        const auto wait = backend.wait();
        wait->start();
        // With no refresh time the 60th poll ends at exactly 180 s, which is not past the limit.
        // The 61st, at 183 s, is.
        clock.advance(180s);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::waiting);
        clock.advance(3s);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::timedOut);
        QCOMPARE(backend.refreshes, 61);
    }

    void aFailedRefreshKeepsPolling() {
        VirtualClock clock;
        Backend backend{clock};
        backend.failing = true;
        const auto wait = backend.wait();
        wait->start();
        // Polls at 3, 6 and 9 s have ended at 3.2, 6.2 and 9.2 s, all with an exception, and the
        // wait goes on.
        clock.advance(9500ms);
        QCOMPARE(backend.finished, 3);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::waiting);
        QVERIFY(wait->polling());

        backend.failing = false;
        backend.activeFrom = 1;
        // Runs to 12.5 s. The fourth poll starts at 12 s and succeeds at 12.2 s.
        clock.advance(3000ms);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::confirmed);
    }

    void aSlowRefreshDoesNotHoldUpTheNextTick() {
        VirtualClock clock;
        Backend backend{clock};
        backend.takes = 7s;
        const auto wait = backend.wait();
        wait->start();
        // The refreshes started at 3, 6 and 9 s overlap, since the first would not end before 10
        // s. Ticks that waited for it would leave the count at 1.
        clock.advance(9s);
        QCOMPARE(backend.refreshes, 3);
        QCOMPARE(backend.finished, 0);
    }

    void stopEndsThePollingAtOnce_data() {
        QTest::addColumn<std::chrono::milliseconds>("stopAt");
        QTest::newRow("before the first poll") << std::chrono::milliseconds(1000ms);
        // 3.1 s lies inside the first refresh, which runs from 3 s to 3.2 s; at 4 s that refresh
        // is over and the next poll is not due before 6 s.
        QTest::newRow("while a refresh runs") << std::chrono::milliseconds(3100ms);
        QTest::newRow("between polls") << std::chrono::milliseconds(4000ms);
    }

    void stopEndsThePollingAtOnce() {
        QFETCH(std::chrono::milliseconds, stopAt);
        VirtualClock clock;
        Backend backend{clock};
        const auto wait = backend.wait();
        QSignalSpy phases(wait.get(), &FreePlanWait::phaseChanged);
        wait->start();
        clock.advance(stopAt);
        const int before = backend.refreshes;
        // The plan turns active with the refresh under way: a stopped wait ignores it.
        backend.activeFrom = 1;
        wait->stop();
        QVERIFY(!wait->polling());
        // Longer than the 180 s limit, so a time-out that survived the stop would show as a phase
        // change as well.
        clock.advance(200s);
        QCOMPARE(backend.refreshes, before);
        QCOMPARE(phases.count(), 0);
    }

    void stopDuringTheCloseDelayCancelsTheClose() {
        VirtualClock clock;
        Backend backend{clock};
        backend.activeFrom = 1;
        const auto wait = backend.wait();
        QSignalSpy closes(wait.get(), &FreePlanWait::closeRequested);
        wait->start();
        clock.advance(3200ms);
        QCOMPARE(wait->phase(), FreePlanWait::Phase::confirmed);
        // Now at 3.9 s, halfway through the delay that would close at 4.6 s.
        clock.advance(700ms);
        wait->stop();
        clock.advance(5s);
        QCOMPARE(closes.count(), 0);
    }

    void destroyedWhileWaitingLeavesNothingBehind() {
        VirtualClock clock;
        Backend backend{clock};
        auto wait = backend.wait();
        wait->start();
        clock.advance(3100ms);  // a refresh under way and the next tick pending
        // Destroying the wait does not cancel the refresh under way: it still ends at 3.2 s, so
        // finished becomes 1, and what resumes then must not touch the dead wait. The tick at 6 s
        // must not come.
        wait.reset();
        clock.advance(10s);
        QCOMPARE(backend.refreshes, 1);
        QCOMPARE(backend.finished, 1);
    }

    void countdown_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<std::chrono::milliseconds>("after");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("running");
        QTest::newRow("60, nothing yet") << 60 << std::chrono::milliseconds(999ms) << 60 << true;
        QTest::newRow("60, one second") << 60 << std::chrono::milliseconds(1000ms) << 59 << true;
        // Only whole seconds count: after 59.5 s there have been 59 ticks, which leaves 1 and the
        // countdown running.
        QTest::newRow("60, 59.5 s") << 60 << std::chrono::milliseconds(59500ms) << 1 << true;
        // The explicit type matters, as 60s alone is std::chrono::seconds and would not match the
        // column.
        QTest::newRow("60, to the end") << 60 << std::chrono::milliseconds(60s) << 0 << false;
        QTest::newRow("60, long after") << 60 << std::chrono::milliseconds(300s) << 0 << false;
        QTest::newRow("0 does not run") << 0 << std::chrono::milliseconds(5s) << 0 << false;
    }

    void countdown() {
        QFETCH(int, from);
        QFETCH(std::chrono::milliseconds, after);
        VirtualClock clock;
        ResendCountdown countdown(clock);
        countdown.start(from);
        QCOMPARE(countdown.seconds(), from);
        clock.advance(after);
        // QTEST compares with the column of the given name, so "left" and "running" need no
        // QFETCH.
        QTEST(countdown.seconds(), "left");
        QTEST(countdown.running(), "running");
    }

    void countdownStartedAgainReplacesTheOneRunning() {
        VirtualClock clock;
        ResendCountdown countdown(clock);
        countdown.start(60);
        // Restarting half a second between ticks tells the two timers apart: the old one would
        // tick at 11 s, the new one at 11.5 s. Were both alive, the next second would leave 28
        // instead of 29.
        clock.advance(10500ms);
        QCOMPARE(countdown.seconds(), 50);
        countdown.start(30);
        QCOMPARE(countdown.seconds(), 30);
        // One tick a second from the new start, not two.
        clock.advance(1000ms);
        QCOMPARE(countdown.seconds(), 29);
        clock.advance(29s);
        QCOMPARE(countdown.seconds(), 0);
        // Neither the replaced countdown nor the finished one may leave a timer on the clock.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // The confirmed phase is the one without a cancel button, as the sheet then closes by itself.
    // The timed-out text is a title with an empty body.
    void content_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<FreePlanWait::Phase>("phase");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("showCancel");
        using P = FreePlanWait::Phase;
        QTest::newRow("waiting, en")
            << "en" << P::waiting << "progress" << QStringLiteral("Waiting for the bot…")
            << "Tap Start in the Telegram chat. This screen updates by itself once the bot "
               "confirms."
            << true;
        QTest::newRow("waiting, es")
            << "es" << P::waiting << "progress" << QStringLiteral("Esperando al bot…")
            << "Toca Iniciar en el chat de Telegram. Cuando el bot confirme, esta pantalla se "
               "actualiza sola."
            << true;
        QTest::newRow("confirmed, en") << "en" << P::confirmed << "check"
                                       << "Free plan active!"
                                       << "" << false;
        QTest::newRow("confirmed, es") << "es" << P::confirmed << "check"
                                       << QStringLiteral("¡Plan gratis activo!") << "" << false;
        QTest::newRow("timed out, en")
            << "en" << P::timedOut << "clock"
            << "The bot hasn't confirmed yet. Come back once you finish in Telegram."
            << "" << true;
        QTest::newRow("timed out, es")
            << "es" << P::timedOut << "clock"
            << QStringLiteral("El bot aún no confirma. Vuelve cuando termines en Telegram.") << ""
            << true;
    }

    void content() {
        QFETCH(QString, language);
        QFETCH(FreePlanWait::Phase, phase);
        AppLocalizationsEn en;
        AppLocalizationsEs es;
        // The cast gives both branches the base type, so the reference binds to one of the two
        // objects and nothing is copied.
        const AppLocalizations& texts =
            language == QLatin1String("es") ? static_cast<AppLocalizations&>(es) : en;
        const auto content = FreePlanWaitContent::of(phase, texts);
        QTEST(content.icon, "icon");
        QTEST(content.title, "title");
        QTEST(content.body, "body");
        QTEST(content.showCancel, "showCancel");
    }
};

// The clock is advanced by hand and no window is opened, so a core application will do.
QTEST_GUILESS_MAIN(AccountTimersTest)
#include "tst_account_timers.moc"
