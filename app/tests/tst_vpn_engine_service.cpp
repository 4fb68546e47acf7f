// The engine driving the real service: the debug host with the stand-in tunnel beside it,
// over its real socket, with a loopback server answering the IP-echo requests.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/scripted_http_server.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"
#include "vpn/service_unavailable_exception.h"
#include "vpn/vpn_engine_windows.h"
#include "vpn/windows_pipe.h"
#include "windows_pipe/support/channel_listener.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

// Checks a VPN engine end to end against a live service process. One host process serves the whole
// run, while each test gets a fresh engine, clock and echo server. Two kinds of time run side by
// side: the engine's timers fire only when a test steps the virtual clock, but the service, the
// tunnel and the sockets go on in real time, so the helpers wait for the real side before they
// step the virtual one. Status changes are collected in arrival order and compared by position.
// The engine has to go before the clock and the echo server it was built on.
class VpnEngineServiceTest : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last: the folder with the service's state is removed only
    // after the host's process object is gone.
    QTemporaryDir dir_;
    QProcess host_;
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<ScriptedHttpServer> echo_;
    std::unique_ptr<WindowsVpnEngine> engine_;
    // Statuses received since `init`, oldest first. Tests index into the list, so an extra or
    // missing event shows up as a wrong size or stage.
    QList<VpnStatus> events_;

    // On Windows the service listens on its one pipe name only (and keeps its state under
    // %ProgramData%); elsewhere on the socket it is told.
    QString socketPath() const {
#ifdef Q_OS_WIN
        return QStringLiteral(R"(\\.\pipe\zemora-vpn)");
#else
        return dir_.filePath(QStringLiteral("zemora.sock"));
#endif
    }

    ZemoraService service(const QString& path) const {
        // The debug host runs as this test's own account (root on Linux, the Wine prefix's
        // user on Windows), which is what the client is told to accept.
        return ZemoraService(ServiceChannel(path.toStdString(), zemora::test::currentAccount()));
    }

    // Replaces the engine, so a test can point it at another socket midway. The signal connection
    // ends with the old engine, but `events_` is not cleared here.
    void makeEngine(const QString& path) {
        engine_ = std::make_unique<WindowsVpnEngine>(
            service(path),
            EgressProbe(echo_->baseUrl().resolved(QUrl(QStringLiteral("/ip"))), seconds(2)),
            *clock_);
        connect(engine_.get(), &VpnEngine::statusChanged, this,
                [this](const VpnStatus& status) { events_.append(status); });
    }

    // Waits up to 10 real seconds until there is a timer to step or the engine has ended in an
    // error. The second condition is needed because no timer is pending after an error, and the
    // wait would otherwise run to its limit.
    bool settled() {
        return QTest::qWaitFor(
            [this] {
                return clock_->pendingTimers() > 0 ||
                       (!events_.isEmpty() && events_.last().stage == VpnStage::error);
            },
            10000);
    }

    // Fires the timers that fall due within `duration` of virtual time. Between two timers the
    // engine may be waiting for a real reply before it sets the next one, so each round settles
    // first. Starting at 0 with 1200 ms, a timer due at 1200 still fires, while one due at 1201
    // ends the loop and stays pending.
    void runFor(milliseconds duration) {
        const milliseconds target = clock_->now() + duration;
        // `settled` also returns true after an error, so the timer count is tested again before
        // `nextDue` is dereferenced.
        while (settled() && clock_->pendingTimers() > 0 && *clock_->nextDue() <= target) {
            clock_->fireNext();
        }
    }

    void startTunnel(const QByteArray& config) {
        const auto outcome = runTask(engine_->start(TunnelConfig::fromBytes(config)));
        // A failed check returns from this helper only; the calling test is marked as failed but
        // runs on.
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
    }

    // Waits in real time for the stand-in tunnel to have exited, as the service sees it.
    void waitForTunnelExit() {
        // A client of its own asks the service, so the engine takes no part and its virtual timers
        // stay where they are.
        const ZemoraService direct = service(socketPath());
        bool stopped = false;
        // 100 attempts with 50 ms between them give the tunnel about 5 s, plus the time the calls
        // take.
        for (int attempt = 0; attempt < 100 && !stopped; ++attempt) {
            const auto status = runTask(direct.status());
            QVERIFY2(status.succeeded(), qPrintable(status.describe()));
            stopped = !status.value->running;
            if (!stopped) {
                QTest::qWait(50);
            }
        }
        QVERIFY2(stopped, "the stand-in tunnel did not exit");
    }

private slots:
    void initTestCase() {
        const QString layout = QStringLiteral(ZEMORA_SERVICE_UNDER_TEST_DIR);
        QVERIFY(dir_.isValid());
        // The service runs the tunnel program as a user of its own, which passes through this
        // folder to its configuration in the state folder (without listing it).
        QVERIFY(QFile::setPermissions(
            dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("state")));
        // Starts from a copy of this process's environment, because an environment set on a
        // `QProcess` replaces the inherited one as a whole.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEMORA_PIPE"), socketPath());
        environment.insert(QStringLiteral("ZEMORA_STATE_ROOT"),
                           dir_.filePath(QStringLiteral("state")));
        host_.setProcessEnvironment(environment);
        host_.setProgram(layout + QStringLiteral("/zemora-service"));
        host_.setArguments({QStringLiteral("debug")});
        host_.start();
        QVERIFY2(host_.waitForStarted(), qPrintable(host_.errorString()));
        // The wait also ends when the host exits early, so a failed start is reported at once with
        // its error output. The state check after it tells that ending from a host that is
        // listening.
        QVERIFY2(QTest::qWaitFor(
                     [this] {
                         return host_.readAllStandardOutput().contains("listening on") ||
                                host_.state() != QProcess::Running;
                     },
                     10000) &&
                     host_.state() == QProcess::Running,
                 host_.readAllStandardError().constData());
    }

    void cleanupTestCase() {
        host_.kill();
        host_.waitForFinished();
    }

    void init() {
        clock_ = std::make_unique<VirtualClock>();
        echo_ = std::make_unique<ScriptedHttpServer>();
        events_.clear();
        makeEngine(socketPath());
    }

    void cleanup() {
        // A tunnel left running would outlive the host, which is killed, not stopped.
        runTask(service(socketPath()).stop());
        engine_.reset();
        echo_.reset();
        clock_.reset();
    }

    void connectsWithTheEchoedAddressAndStops() {
        for (int i = 0; i < 3; ++i) {
            // The reply ends in a newline and the expected address does not, so the trimming is
            // checked as well.
            echo_->enqueue(ScriptedReply::text(200, "203.0.113.7\n"));
        }
        startTunnel(R"({"log":{}})");
        runFor(milliseconds(1200));
        // Retried, because the last echo reply travels over a real socket and may arrive after the
        // timers have been stepped.
        QTRY_COMPARE(events_.size(), 3);
        QCOMPARE(events_[0].stage, VpnStage::connecting);
        QCOMPARE(events_[1].stage, VpnStage::verifying);
        QCOMPARE(events_[2],
                 (VpnStatus{VpnStage::connected, QStringLiteral("203.0.113.7"), std::nullopt}));

        const auto stopped = runTask(engine_->stop());
        QVERIFY2(stopped.succeeded(), qPrintable(stopped.describe()));
        // Compared without a retry: both closing events must have been delivered by the time the
        // stop task is done.
        QCOMPARE(events_.size(), 5);
        QCOMPARE(events_[3].stage, VpnStage::disconnecting);
        QCOMPARE(events_[4].stage, VpnStage::disconnected);
    }

    void tunnelExitingIsReportedWithItsOutput() {
        for (int i = 0; i < 3; ++i) {
            echo_->enqueue(ScriptedReply::text(200, "203.0.113.7"));
        }
        const QJsonObject fake{{QStringLiteral("lines"), 1},
                               {QStringLiteral("line"), QStringLiteral("tunnel says goodbye")},
                               {QStringLiteral("exitAfterMs"), 300},
                               {QStringLiteral("exitCode"), 1}};
        startTunnel(QJsonDocument(QJsonObject{{QStringLiteral("fake"), fake}}).toJson());
        runFor(milliseconds(1200));
        QTRY_COMPARE(events_.size(), 3);
        QCOMPARE(events_[2].stage, VpnStage::connected);

        // The order matters: once the service sees the tunnel as stopped, stepping virtual time
        // lets the engine find that out. Stepped earlier, the engine could still be told that the
        // tunnel is running.
        waitForTunnelExit();
        runFor(seconds(5));
        QTRY_COMPARE(events_.size(), 4);
        QCOMPARE(events_[3].stage, VpnStage::error);
        const QString message = events_[3].message.value_or(QString());
        QVERIFY2(message.startsWith(QStringLiteral("the tunnel stopped\n")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("tunnel says goodbye")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("fake-tunnel: started")), qPrintable(message));
        // After the error the engine must have stopped watching, or a timer would still be
        // pending.
        QCOMPARE(clock_->pendingTimers(), 0);
    }

    // What the service writes for the tunnel program is what the backend sent: key order,
    // spacing and number spellings included.
    void configurationReachesTheServiceByteForByte() {
        // Parsing this and writing it again would show: `QJsonObject` sorts its keys, which puts
        // `log` before `outbounds`, and 4.43e2 would be spelled 443.
        const QByteArray config =
            R"({"outbounds":[{"type":"direct","tag":"b"}], "log":{"level":"warn"},)"
            R"("route":{"final":"b","rules":[{"port":[4.43e2]}]}})";
        startTunnel(config);
#ifdef Q_OS_WIN
        QFile written(qEnvironmentVariable("ProgramData") + QStringLiteral("/Zemora/config.json"));
#else
        QFile written(dir_.filePath(QStringLiteral("state/zemora/config.json")));
#endif
        // Opened right after the start succeeded, so the file has to be complete by then.
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(written.errorString()));
        QCOMPARE(written.readAll(), config);
    }

    void prepareWithoutServiceFailsAtOnce() {
        makeEngine(dir_.filePath(QStringLiteral("absent.sock")));
        const auto outcome = runTask(engine_->prepare(), seconds(2));
        QVERIFY(outcome.failed());
        const auto failure = outcome.errorAs<zemora::ServiceUnavailableException>();
        QVERIFY2(failure, qPrintable(outcome.describe()));
#ifdef Q_OS_WIN
        const QString notRunning = QStringLiteral(
            "The Zemora VPN service is not running. Install it once from an "
            "elevated prompt: zemora-service.exe install");
#else
        const QString notRunning = QStringLiteral(
            "The Zemora VPN service is not running. Install it once from a "
            "terminal: sudo /usr/lib/zemora/service/zemora-service install");
#endif
        QCOMPARE(QString::fromStdString(failure->message()), notRunning);
        // The failure is told through the task alone, without a status event.
        QVERIFY(events_.isEmpty());

        // The same call on the live socket must give true, which ties the failure above to the
        // absent socket.
        makeEngine(socketPath());
        const auto reachable = runTask(engine_->prepare());
        QVERIFY2(reachable.succeeded() && *reachable.value, qPrintable(reachable.describe()));
    }
};

QTEST_GUILESS_MAIN(VpnEngineServiceTest)
#include "tst_vpn_engine_service.moc"
