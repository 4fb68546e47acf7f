// How much the connected home screen costs while it sits on screen: the app's CPU time and
// its frame intervals with the breathing glow running, next to the same screen disconnected
// (nothing animates). The app runs in its real window against the stand-in backend, with a
// stand-in VPN engine that reports the tunnel up. It prints its figures and the verdict
// against the target; scripts/bench runs it under Xvfb.
//
//   connected-screen [seconds]

#include <QtQml/qqmlextensionplugin.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "api/bff_client.h"
#include "app/zemora_app_host.h"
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

struct Sample {
    double cpuPercent = 0;
    double framesPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

// Sits on the screen for `seconds` and measures.
Sample measure(QQuickWindow& window, int seconds) {
    QList<qint64> stamps;
    QElapsedTimer clock;
    clock.start();
    const QMetaObject::Connection frames = QObject::connect(
        &window, &QQuickWindow::frameSwapped, [&] { stamps << clock.nsecsElapsed(); });
    const double cpuBefore = cpuSeconds();
    QTest::qWait(seconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(frames);

    Sample sample;
    sample.cpuPercent = 100 * cpu / wall;
    sample.framesPerSecond = double(stamps.size()) / wall;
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

void print(const char* name, const Sample& sample) {
    std::printf(
        "%-13s CPU %5.1f %%   %5.1f frames/s   interval p50 %5.1f ms  p99 %5.1f ms  "
        "max %5.1f ms\n",
        name, sample.cpuPercent, sample.framesPerSecond, sample.p50Ms, sample.p99Ms, sample.maxMs);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    const std::unique_ptr<DevbackendProcess> backend = standInBackend::start();
    if (!backend) {
        return 1;
    }
    MemorySecureStore store;
    standInBackend::signUpForADay(*backend, store);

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
    print("disconnected", measure(*host.window(), seconds));

    providers.vpn().connectInBackground();
    if (!QTest::qWaitFor([&] { return engine && !engine->started.isEmpty(); }, 15000)) {
        std::fprintf(stderr, "the connection did not start\n");
        return 1;
    }
    engine->report(VpnStatus{VpnStage::connected, QStringLiteral("203.0.113.7"), {}});
    QTest::qWait(1000);
    const Sample connected = measure(*host.window(), seconds);
    print("connected", connected);
    host.window()->showMinimized();
    QTest::qWait(1000);
    print("minimised", measure(*host.window(), seconds));

    zemora::bench::Report report("The connected home screen");
    report.belowTarget("CPU while connected and idle on screen", connected.cpuPercent, 2,
                       "% of one core");
    // A missed target is a verdict in the report, not a failure to run.
    return 0;
}
