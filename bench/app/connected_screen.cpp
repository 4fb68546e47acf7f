// How much the connected home screen costs while it sits on screen: the app's CPU time and
// its frame intervals with the breathing glow running, next to the same screen disconnected
// (nothing animates). The app runs in its real window against the stand-in backend, with a
// stand-in VPN engine that reports the tunnel up. The baseline, measured first in the same
// process, is the cheapest Qt Quick window of the app's size with one small item that changes
// as often as the breath steps: what any animation at that rate costs on this renderer. It
// prints its figures and the verdict against the target; scripts/bench runs it under Xvfb.
//
// Run under callgrind with its output file named as the second argument, it also prints the
// instructions of each phase per frame drawn, which the load of a shared machine does not
// change as it changes CPU shares:
//
//   connected-screen [seconds]
//   valgrind --tool=callgrind --callgrind-out-file=OUT connected-screen seconds OUT

#include <QtQml/qqmlextensionplugin.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "api/bff_client.h"
#include "app/zemora_app_host.h"
#include "callgrind_counts.h"
#include "components/connect_button_look.h"
#include "core/config.h"
#include "core/system_clock.h"
#include "report.h"
#include "stand_in_backend.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Under callgrind: where its counts go, and how many dumps have been asked for.
struct Counts {
    QString outFile;
    int dumps = 0;
};

struct Sample {
    double cpuPercent = 0;
    double framesPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    int frames = 0;
    // Under callgrind: instructions of the phase per frame drawn (per second when none was).
    double instructionsPerFrame = 0;
};

// Sits on the screen for `seconds` and measures.
Sample measure(QQuickWindow& window, int seconds, Counts& counts) {
    QList<qint64> stamps;
    QElapsedTimer clock;
    clock.start();
    const QMetaObject::Connection frames = QObject::connect(
        &window, &QQuickWindow::frameSwapped, [&] { stamps << clock.nsecsElapsed(); });
    CALLGRIND_ZERO_STATS;
    const double cpuBefore = cpuSeconds();
    QTest::qWait(seconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    CALLGRIND_DUMP_STATS;
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(frames);

    Sample sample;
    sample.cpuPercent = 100 * cpu / wall;
    sample.framesPerSecond = double(stamps.size()) / wall;
    sample.frames = int(stamps.size());
    if (!counts.outFile.isEmpty()) {
        // Dumps are numbered from 1 in the order they were asked for.
        const double instructions = zemora::bench::callgrindInstructions(
            (counts.outFile + QLatin1Char('.') + QString::number(++counts.dumps)).toStdString());
        sample.instructionsPerFrame =
            sample.frames > 0 ? instructions / sample.frames : instructions / wall;
    }
    QList<double> intervals;
    for (qsizetype i = 1; i < stamps.size(); ++i) {
        intervals << double(stamps[i] - stamps[i - 1]) / 1e6;
    }
    std::sort(intervals.begin(), intervals.end());
    if (!intervals.isEmpty()) {
        sample.p50Ms = intervals[intervals.size() / 2];
        sample.p99Ms = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
        sample.maxMs = intervals.last();
    }
    return sample;
}

// Lets a change come to rest before a phase is measured: a second, and under callgrind, where
// a frame takes seconds, also the frames that compile the new look's shaders.
void settle(QQuickWindow& window, const Counts& counts) {
    QTest::qWait(1000);
    if (counts.outFile.isEmpty() || !window.isVisible() ||
        window.visibility() == QWindow::Minimized) {
        return;
    }
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    if (!QTest::qWaitFor([&frames] { return frames >= 6; }, 120000)) {
        std::fprintf(stderr, "the window did not come to rest\n");
    }
    QObject::disconnect(counting);
}

void print(const char* name, const Sample& sample) {
    std::printf(
        "%-13s CPU %5.1f %%   %5.1f frames/s   interval p50 %5.1f ms  p99 %5.1f ms  "
        "max %5.1f ms\n",
        name, sample.cpuPercent, sample.framesPerSecond, sample.p50Ms, sample.p99Ms, sample.maxMs);
    if (sample.instructionsPerFrame > 0) {
        std::printf("%-13s %.1f million instructions per %s (callgrind, %d frames)\n", name,
                    sample.instructionsPerFrame / 1e6, sample.frames > 0 ? "frame" : "second",
                    sample.frames);
    }
}

// An empty window of the given size with a small dot whose opacity changes every stepMs, as
// the glow's does while connected.
Sample measureAnimatedBaseline(QSize size, int stepMs, int seconds, Counts& counts) {
    QQmlApplicationEngine engine;
    engine.loadData(QStringLiteral("import QtQuick\n"
                                   "Window {\n"
                                   "  width: %1; height: %2; visible: true\n"
                                   "  Rectangle { anchors.fill: parent; color: \"#101418\" }\n"
                                   "  Rectangle {\n"
                                   "    id: dot\n"
                                   "    property int step: 0\n"
                                   "    anchors.centerIn: parent; width: 24; height: 24\n"
                                   "    radius: 12; color: \"#8ecdff\"\n"
                                   "    opacity: 0.4 + 0.6 * Math.abs(step % 48 - 24) / 24\n"
                                   "  }\n"
                                   "  Timer {\n"
                                   "    interval: %3; repeat: true; running: true\n"
                                   "    onTriggered: dot.step += 1\n"
                                   "  }\n"
                                   "}\n")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(stepMs)
                        .toUtf8());
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        return {};
    }
    settle(*window, counts);
    const Sample sample = measure(*window, seconds, counts);
    window->close();
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    Counts counts;
    if (argc > 2 && RUNNING_ON_VALGRIND) {
        counts.outFile = QString::fromLocal8Bit(argv[2]);
    }

    const std::unique_ptr<DevbackendProcess> backend = standInBackend::start();
    if (!backend) {
        return 1;
    }
    MemorySecureStore store;
    standInBackend::signUpForADay(*backend, store);

    const Sample baseline =
        measureAnimatedBaseline(QSize(440, 800), ConnectButtonGlow::breathStepMs, seconds, counts);
    std::printf(
        "baseline: an empty window of 440x800 with one small item changing every %d ms, "
        "%d s\n",
        ConnectButtonGlow::breathStepMs, seconds);
    print("baseline", baseline);

    SystemClock clock;
    AppConfig config = AppConfig::builtIn();
    config.bffBaseUrl = backend->baseUrl();
    FakeVpnEngine* engine = nullptr;
    Providers providers(store, clock, config, [&engine] {
        auto made = std::make_unique<FakeVpnEngine>();
        engine = made.get();
        return made;
    });
    ZemoraAppHost host(providers, {QStringLiteral("en-US")});
    if (!host.load() || !QTest::qWaitForWindowExposed(host.window())) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    if (!QTest::qWaitFor([&] { return providers.session().state().me.has_value(); }, 15000)) {
        std::fprintf(stderr, "the account status was not read\n");
        return 1;
    }
    QTest::qWait(1000);
    std::printf("the home screen, %d s each, window %dx%d\n", seconds, host.window()->width(),
                host.window()->height());
    print("disconnected", measure(*host.window(), seconds, counts));

    providers.vpn().connectInBackground();
    if (!QTest::qWaitFor([&] { return engine && !engine->started.isEmpty(); }, 15000)) {
        std::fprintf(stderr, "the connection did not start\n");
        return 1;
    }
    engine->report(VpnStatus{VpnStage::connected, QStringLiteral("203.0.113.7"), {}});
    settle(*host.window(), counts);
    const Sample connected = measure(*host.window(), seconds, counts);
    print("connected", connected);
    host.window()->showMinimized();
    QTest::qWait(1000);
    print("minimised", measure(*host.window(), seconds, counts));
    host.window()->showNormal();
    host.window()->hide();
    QTest::qWait(1000);
    print("hidden", measure(*host.window(), seconds, counts));

    zemora::bench::Report report("The connected home screen");
    report.ratioTarget(
        "CPU while connected and idle on screen vs the empty window animating one small item",
        connected.cpuPercent, baseline.cpuPercent, "% of one core", 3);
    // A missed target is a verdict in the report, not a failure to run.
    return 0;
}
