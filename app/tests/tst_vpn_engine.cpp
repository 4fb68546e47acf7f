// The engine's event sequences in virtual time, against a scripted stand-in for the service
// on a real socket and a scripted IP-echo server on loopback; the probe over HTTPS against
// the stand-in backend's echo.

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "support/devbackend_process.h"
#include "support/scripted_http_server.h"
#include "support/scripted_service.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"
#include "vpn/service_unavailable_exception.h"
#include "vpn/vpn_engine_windows.h"
#include "vpn/windows_pipe.h"
#include "windows_pipe/support/channel_listener.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// What the engine says when no service answers, with this platform's install command.
#ifdef Q_OS_WIN
const QString notRunning = QStringLiteral(
    "The Zemora VPN service is not running. Install it once from an elevated prompt: "
    "zemora-service.exe install");
#else
// startWithoutService() and prepare() compare this text in full, so a change to the engine's
// wording or to the install command must be made here too, in the branch of the platform
// concerned.
const QString notRunning = QStringLiteral(
    "The Zemora VPN service is not running. Install it once from a terminal: "
    "sudo /usr/lib/zemora/service/zemora-service install");
#endif
// The echo's answer in most tests. One test sends it with a trailing newline and still expects
// exactly these characters back, so the engine must trim what it receives.
const QByteArray address = "203.0.113.7";

// One published status with the virtual time at which it arrived. Times count from the start of
// the test, since init() makes a new clock: the first check after a start shows as 1200 ms.
struct Seen {
    VpnStatus status;
    milliseconds at;
};

// Puts the whole event history on one line for a failure message, each entry as
// stage@milliseconds, then the address and the quoted message where the status has them.
QString describe(const QList<Seen>& events) {
    QStringList parts;
    for (const Seen& seen : events) {
        QString part =
            vpnStageName(seen.status.stage) + QLatin1Char('@') + QString::number(seen.at.count());
        if (seen.status.egressIp) {
            part += QLatin1Char(' ') + *seen.status.egressIp;
        }
        if (seen.status.message) {
            part += QStringLiteral(" \"") + *seen.status.message + QLatin1Char('"');
        }
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// Runs the engine on two kinds of time. Its waits belong to the virtual clock and pass only when a
// test fires them, while the exchanges with the service and the echo use real sockets and need the
// event loop. That is why a test first moves the clock and then polls with QTRY_COMPARE for the
// event.
class VpnEngineTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<ScriptedService> service_;
    std::unique_ptr<ScriptedHttpServer> echo_;
    // The engine holds a reference to the clock and talks to both servers, so it is declared after
    // them and is destroyed before them.
    std::unique_ptr<WindowsVpnEngine> engine_;
    QList<Seen> events_;

    // The usual engine, probing the path /ip of the scripted echo server. echo_ must already
    // exist, even for a test that never gets as far as a probe.
    void makeEngine(const QString& socketPath) {
        makeEngine(socketPath,
                   EgressProbe(echo_->baseUrl().resolved(QUrl(QStringLiteral("/ip"))), seconds(2)));
    }

    // Replaces the engine that init() made, and the old signal connection goes with the old
    // engine. events_ is left as it is, so a test that calls this after a start would see both
    // histories in one list.
    void makeEngine(const QString& socketPath, EgressProbe probe) {
        engine_ = std::make_unique<WindowsVpnEngine>(
            ZemoraService(ServiceChannel(socketPath.toStdString(), zemora::test::currentAccount())),
            std::move(probe), *clock_);
        connect(engine_.get(), &VpnEngine::statusChanged, this, [this](const VpnStatus& status) {
            events_.append({status, clock_->now()});
        });
    }

    // Queues the same body for the next probes, always with status 200. A blank body therefore
    // tests an answer without an address, not an HTTP failure. Calls add up in order: six blanks
    // and then an address make the seventh probe the first to succeed.
    void echoAnswers(const QByteArray& body, int times) {
        for (int i = 0; i < times; ++i) {
            echo_->enqueue(ScriptedReply::text(200, body));
        }
    }

    // The engine is at rest when its verification waits on the clock; between waits it
    // talks to the service and the echo server for real.
    bool waitForTimer() {
        // An ended run may never set another timer, so its last event also stops the wait, which
        // would otherwise last the full ten seconds. The second check then tells the cases apart:
        // the result is true only if a timer is really there to fire.
        return QTest::qWaitFor([this] { return clock_->pendingTimers() > 0 || runEnded(); },
                               10000) &&
               clock_->pendingTimers() > 0;
    }

    // Judges by the last event alone. noInternet does not count as an end, because the engine goes
    // on probing after it.
    bool runEnded() const {
        return !events_.isEmpty() && (events_.last().status.stage == VpnStage::error ||
                                      events_.last().status.stage == VpnStage::disconnected);
    }

    // Lets `duration` of virtual time pass, one timer at a time, with the exchanges each
    // wakeup starts finished before the next timer fires.
    void runFor(milliseconds duration) {
        // Fixed once, so the wakeups on the way do not move the end. The clock stops at the last
        // timer fired, not at the target: from 1200 ms, seven seconds give a target of 8200, the
        // timer at 6200 fires, the one at 11200 does not, and the time stays 6200.
        const milliseconds target = clock_->now() + duration;
        // waitForTimer() comes first because nextDue() has a value to read only while a timer is
        // pending. The comparison includes the target itself, or runFor(1200 ms) would leave out
        // the check due at exactly 1200.
        while (waitForTimer() && *clock_->nextDue() <= target) {
            clock_->fireNext();
        }
    }

    void startTunnel() {
        // The task succeeds even when the service refuses or is absent; such a failure arrives as
        // an error event. The tests of failing starts can therefore use this helper as well.
        const auto outcome = runTask(engine_->start(TunnelConfig::fromBytes(R"({"log":1})")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
    }

    QList<VpnStage> stages() const {
        QList<VpnStage> result;
        for (const Seen& seen : events_) {
            result.append(seen.status.stage);
        }
        return result;
    }

private slots:
    void init() {
        clock_ = std::make_unique<VirtualClock>();
        service_ = std::make_unique<ScriptedService>();
        echo_ = std::make_unique<ScriptedHttpServer>();
        events_.clear();
        // Comes last because the engine needs the clock, the service's socket path and the echo's
        // address.
        makeEngine(service_->socketPath());
    }

    void cleanup() {
        // The engine goes first, while the clock it refers to and the servers it may still be
        // talking to are alive.
        engine_.reset();
        echo_.reset();
        service_.reset();
        clock_.reset();
    }

    // The probe speaks HTTPS, as it does in use: a certificate that does not hold is no
    // answer, so the tunnel shows as up without internet and is probed again later.
    void exitAddressOverHttps_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<VpnStage>("seen");
        QTest::newRow("sound certificate") << "none" << VpnStage::connected;
        QTest::newRow("wrong host") << "wrong-host" << VpnStage::noInternet;
        QTest::newRow("expired") << "expired" << VpnStage::noInternet;
        QTest::newRow("self-signed") << "self-signed" << VpnStage::noInternet;
        QTest::newRow("untrusted authority") << "untrusted-authority" << VpnStage::noInternet;
    }

    void exitAddressOverHttps() {
        QFETCH(QString, fault);
        QFETCH(VpnStage, seen);
#ifdef Q_OS_WIN
        QSKIP(
            "the HTTPS echo is the stand-in backend, a Linux program that a suite under Wine "
            "cannot start and end (Wine hands it neither the suite's pipes nor a process)");
#endif
        DevbackendProcess echo({}, DevbackendTls{fault});
        QVERIFY2(echo.startError().isEmpty(), qPrintable(echo.startError()));
        // This probe is also given the backend's own authorities, which the sound certificate
        // needs in order to be accepted. The engine from init() was never started, so events_ is
        // still empty.
        makeEngine(service_->socketPath(),
                   EgressProbe(echo.baseUrl().resolved(QUrl(QStringLiteral("/ip"))), seconds(2),
                               echo.authorities()));
        startTunnel();

        // Fires the start-up timer and returns once the next wait is set, by which time the probe
        // has been answered or refused.
        runFor(milliseconds(1200));

        QTRY_COMPARE(events_.size(), 3);
        QCOMPARE(stages(), (QList<VpnStage>{VpnStage::connecting, VpnStage::verifying, seen}));
        QCOMPARE(events_[2].status.egressIp,
                 seen == VpnStage::connected ? std::optional<QString>(QString::fromUtf8(address))
                                             : std::nullopt);
        // One probe, one handshake: the refusal is not retried until the back-off's wait.
        QCOMPARE(runTask(echo.handshakesByAddress()).value, std::optional<int>(1));
        // The backend is a local of this test and ends with it, before cleanup() runs, so the
        // engine that probes it has to go here.
        engine_.reset();
    }

    void normalConnectionReprobesEveryMinute() {
        // One answer for each probe of the test, at 1200, 61200 and 121200 ms.
        echoAnswers(address + "\n", 3);
        startTunnel();
        QCOMPARE(stages(), QList<VpnStage>{VpnStage::connecting});
        // The configuration travels as a nested JSON object, not as a quoted string.
        QCOMPARE(service_->lines().value(0), QByteArray(R"({"op":"start","config":{"log":1}})"));

        runFor(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 3);
        QCOMPARE(stages(),
                 (QList<VpnStage>{VpnStage::connecting, VpnStage::verifying, VpnStage::connected}));
        QCOMPARE(events_[1].at, milliseconds(1200));
        QCOMPARE(events_[2].status.egressIp, std::optional<QString>(QString::fromUtf8(address)));

        runFor(seconds(60));
        QTRY_COMPARE(events_.size(), 4);
        QCOMPARE(events_[3].status.stage, VpnStage::connected);
        QCOMPARE(events_[3].at, milliseconds(61200));
        // One check before verifying, then one every fifth second of the minute.
        QCOMPARE(service_->count(QStringLiteral("status")), 1 + 12);

        runFor(seconds(60));
        QTRY_COMPARE(events_.size(), 5);
        QCOMPARE(events_[4].at, milliseconds(121200));
        // A repeated probe publishes its result even when nothing changed, so equal statuses
        // follow one another.
        QVERIFY2(events_[4].status == events_[2].status, qPrintable(describe(events_)));
    }

    void tunnelDyingBeforeVerificationReportsItsLog() {
        service_->setRunning(false, {QStringLiteral("line a"), QStringLiteral("line b")});
        startTunnel();
        // A single timer is enough here. The status exchange it starts runs on the real socket, so
        // the error is awaited below.
        clock_->advance(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 2);
        QCOMPARE(stages(), (QList<VpnStage>{VpnStage::connecting, VpnStage::error}));
        QCOMPARE(events_[1].status.message,
                 std::optional<QString>(QStringLiteral("the tunnel stopped\nline a\nline b")));
        // The service is asked before the echo, so a dead tunnel is never probed.
        QCOMPARE(echo_->requests().size(), 0);
        QCOMPARE(clock_->pendingTimers(), 0);
    }

    void tunnelDyingWithoutOutput() {
        service_->setRunning(false);
        startTunnel();
        clock_->advance(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 2);
        // With no output to add, the message has no trailing line break.
        QCOMPARE(events_[1].status.message,
                 std::optional<QString>(QStringLiteral("the tunnel stopped")));
    }

    void noInternetBacksOffAndResetsOnSuccess() {
        // Whitespace alone counts as no address. The six blanks are used up at 1.2, 6.2, 16.2,
        // 36.2, 66.2 and 96.2 seconds, and the address arrives at 126.2.
        echoAnswers("  \n", 6);
        echoAnswers(address, 1);
        echoAnswers("", 2);
        startTunnel();
        runFor(milliseconds(1200) + seconds(5 + 10 + 20 + 30 + 30 + 30));
        QTRY_COMPARE(events_.size(), 2 + 6 + 1);
        QList<milliseconds> gaps;
        // Starts at 3 because events 0 and 1 are connecting and verifying and event 2 is the first
        // failure; each gap is the wait before the next probe.
        for (int i = 3; i < events_.size(); ++i) {
            gaps.append(events_[i].at - events_[i - 1].at);
        }
        QCOMPARE(gaps, (QList<milliseconds>{seconds(5), seconds(10), seconds(20), seconds(30),
                                            seconds(30), seconds(30)}));
        QCOMPARE(events_.last().status.stage, VpnStage::connected);
        // The liveness checks: one before verifying and one every fifth second of the waits.
        QCOMPARE(service_->count(QStringLiteral("status")), 1 + (5 + 10 + 20 + 30 + 30 + 30) / 5);

        // The probe one minute after the success fails, and the next follows five seconds later.
        // Had the success not reset the back-off, that wait would be 30 seconds and the second
        // failure would fall outside this span.
        runFor(seconds(60) + seconds(5));
        QTRY_COMPARE(events_.size(), 2 + 6 + 1 + 2);
        QCOMPARE(events_[9].status.stage, VpnStage::noInternet);
        QCOMPARE(events_[10].status.stage, VpnStage::noInternet);
        QCOMPARE(events_[10].at - events_[9].at, milliseconds(seconds(5)));
    }

    void stopDuringAWaitEndsTheRun() {
        echoAnswers(address, 3);
        startTunnel();
        runFor(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 3);
        // Passes the check at 6200 ms and leaves the one at 11200 pending, so the stop arrives in
        // the middle of a wait.
        runFor(seconds(7));

        const auto stopped = runTask(engine_->stop());
        QVERIFY2(stopped.succeeded(), qPrintable(stopped.describe()));
        QCOMPARE(stages().mid(3),
                 (QList<VpnStage>{VpnStage::disconnecting, VpnStage::disconnected}));
        const int afterStop = events_.size();
        // The sleeping verification wakes once, sees the run is over and ends.
        QVERIFY(clock_->fireNext());
        // Real time for a stray event or probe to show up; without it the checks below could pass
        // too early.
        QTest::qWait(50);
        QCOMPARE(clock_->pendingTimers(), 0);
        QCOMPARE(events_.size(), afterStop);
        QCOMPARE(echo_->requests().size(), 1);
    }

    void refusedStart_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("reason given")
            << QByteArray(R"({"ok":false,"error":"sing-box.exe not found beside the service: )"
                          R"(The system cannot find the file specified."})")
            << QStringLiteral(
                   "Bad state: sing-box.exe not found beside the service: The system "
                   "cannot find the file specified.");
        // Without a reason from the service the engine supplies its own, behind the same prefix.
        QTest::newRow("no reason") << QByteArray(R"({"ok":false})")
                                   << QStringLiteral("Bad state: the service refused to start");
#ifdef Q_OS_WIN
        // The stand-in service (a QLocalServer) ends the exchange with DisconnectNamedPipe,
        // which the client reads as a pipe no longer connected.
        const QString closed = QStringLiteral("The service closed the connection (error 233).");
#else
        const QString closed = QStringLiteral("The service closed the connection.");
#endif
        // An empty reply stands for a service that hangs up without answering.
        QTest::newRow("no answer") << QByteArray() << closed;
    }

    void refusedStart() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        service_->setReply(QStringLiteral("start"), reply);
        startTunnel();
        // No polling is needed: the error has been published by the time the start's task ends.
        QCOMPARE(stages(), (QList<VpnStage>{VpnStage::connecting, VpnStage::error}));
        QCOMPARE(events_[1].status.message, std::optional<QString>(message));
        QCOMPARE(clock_->pendingTimers(), 0);
    }

    void startWithoutService() {
        makeEngine(service_->socketPath() + QStringLiteral(".absent"));
        events_.clear();
        startTunnel();
        QCOMPARE(events_.size(), 2);
        QCOMPARE(events_[1].status.message, std::optional<QString>(notRunning));
    }

    void failingStatusDuringVerificationEndsTheRun() {
        echoAnswers(address, 3);
        startTunnel();
        runFor(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 3);
        // Valid JSON, but not an object. It is set after the connection is up, so the check at
        // 6200 ms is the first to meet it, and that one bad reply ends the run without a retry.
        service_->setReply(QStringLiteral("status"), "[]");
        runFor(seconds(5));
        QTRY_COMPARE(events_.size(), 4);
        QCOMPARE(events_[3].status.stage, VpnStage::error);
        QCOMPARE(
            events_[3].status.message,
            std::optional<QString>(QStringLiteral("the service's reply is not a JSON object")));
        QCOMPARE(events_[3].at, milliseconds(6200));
        QCOMPARE(clock_->pendingTimers(), 0);
    }

    void refusedStopIsReported() {
        echoAnswers(address, 3);
        startTunnel();
        runFor(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 3);
        service_->setReply(QStringLiteral("stop"), R"({"ok":false,"error":"stopping: busy"})");
        const auto stopped = runTask(engine_->stop());
        // As with a start, the refusal is reported by an event and not by a failed task.
        QVERIFY(stopped.succeeded());
        QCOMPARE(events_.last().status.stage, VpnStage::error);
        QCOMPARE(events_.last().status.message,
                 std::optional<QString>(QStringLiteral("Bad state: stopping: busy")));
    }

    void prepare_data() {
        QTest::addColumn<bool>("serviceThere");
        QTest::newRow("service there") << true;
        QTest::newRow("service absent") << false;
    }

    void prepare() {
        QFETCH(bool, serviceThere);
        if (!serviceThere) {
            makeEngine(service_->socketPath() + QStringLiteral(".absent"));
        }
        const auto outcome = runTask(engine_->prepare());
        if (serviceThere) {
            QVERIFY2(outcome.succeeded() && *outcome.value, qPrintable(outcome.describe()));
        } else {
            // Unlike start(), prepare() fails its task when the service is absent, and it
            // publishes no event in either case.
            QVERIFY(outcome.failed());
            const auto failure = outcome.errorAs<zemora::ServiceUnavailableException>();
            QVERIFY2(failure, qPrintable(outcome.describe()));
            QCOMPARE(QString::fromStdString(failure->message()), notRunning);
        }
        QVERIFY(events_.isEmpty());
    }

    void adoptingARunningTunnelVerifiesItAtOnce() {
        // A tunnel left by an earlier run: no start, no start-up wait, the same checks after.
        echoAnswers(address, 2);
        const auto adopted = runTask(engine_->adopt());
        QVERIFY2(adopted.succeeded() && *adopted.value, qPrintable(adopted.describe()));
        // adopt() answers before the first probe has finished, so the connected event still has to
        // be awaited.
        QTRY_COMPARE(events_.size(), 2);
        QCOMPARE(stages(), (QList<VpnStage>{VpnStage::verifying, VpnStage::connected}));
        QCOMPARE(events_[0].at, milliseconds(0));
        QCOMPARE(events_[1].status.egressIp, std::optional<QString>(QString::fromUtf8(address)));
        QCOMPARE(service_->count(QStringLiteral("start")), 0);

        // Watched as any other run: a program that dies is reported with its output.
        service_->setRunning(false, {QStringLiteral("gone")});
        runFor(seconds(5));
        QTRY_COMPARE(events_.size(), 3);
        QCOMPARE(events_[2].status.stage, VpnStage::error);
        QCOMPARE(events_[2].status.message,
                 std::optional<QString>(QStringLiteral("the tunnel stopped\ngone")));
    }

    void adoptingFindsNothing_data() {
        QTest::addColumn<QString>("service");
        QTest::newRow("no tunnel running") << "idle";
        QTest::newRow("service absent") << "absent";
        QTest::newRow("service answers nonsense") << "nonsense";
    }

    void adoptingFindsNothing() {
        QFETCH(QString, service);
        if (service == QStringLiteral("absent")) {
            makeEngine(service_->socketPath() + QStringLiteral(".absent"));
        } else if (service == QStringLiteral("nonsense")) {
            service_->setReply(QStringLiteral("status"), "[]");
        } else {
            service_->setRunning(false);
        }
        // An absent service or a senseless reply is not a failure here: the task succeeds with
        // false, just as when no tunnel runs.
        const auto adopted = runTask(engine_->adopt());
        QVERIFY2(adopted.succeeded() && !*adopted.value, qPrintable(adopted.describe()));
        QTest::qWait(20);
        QVERIFY2(events_.isEmpty(), qPrintable(describe(events_)));
        QCOMPARE(clock_->pendingTimers(), 0);
        QCOMPARE(echo_->requests().size(), 0);
    }

    void stopWhileAdoptingAsksWins() {
        // The user's stop goes out while the status question is still on its way: the tunnel
        // found running by that question is not taken over.
        auto adoption = engine_->adopt();
        const auto stopped = runTask(engine_->stop());
        QVERIFY(stopped.succeeded());
        const auto adopted = runTask(std::move(adoption));
        QVERIFY2(adopted.succeeded() && !*adopted.value, qPrintable(adopted.describe()));
        // The stop publishes both of its stages although no run had been reported, and no
        // verifying follows from the adoption.
        QCOMPARE(stages(), (QList<VpnStage>{VpnStage::disconnecting, VpnStage::disconnected}));
        QCOMPARE(clock_->pendingTimers(), 0);
    }

    void noInternetWaits() {
        // Indexed by the failures that came before: the wait doubles from 5 to 20 seconds and then
        // stays at 30 instead of reaching 40.
        const QList<int> expected{5, 10, 20, 30, 30, 30};
        for (int failures = 0; failures < expected.size(); ++failures) {
            QCOMPARE(WindowsVpnEngine::noInternetWait(failures).count(), expected[failures]);
        }
    }
};

// Needs no display, but still provides the event loop that the sockets and the polling waits
// depend on.
QTEST_GUILESS_MAIN(VpnEngineTest)
#include "tst_vpn_engine.moc"
