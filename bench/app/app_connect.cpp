// What the app itself adds to a connect, and how a 4 MiB configuration travels from the app
// to the service. The app's own state holders and engine run here in-process, exactly as
// in the app (no window: a tap on the connect button calls connect on the VPN holder and
// nothing else), against the stand-in backend on loopback and the real service's console
// host with the stand-in tunnel.
//
// - Connect overhead: from connect to the `verifying` stage, less the designed wait of
//   1.2 s before the tunnel is checked, as long as that wait really took (the event loop's
//   coarse timers may end it up to 5 % early or late, more than the overhead itself). It
//   covers the session refresh, the backend's configuration, the service's start and its
//   status check.
// - 4 MiB start: a start request with a configuration at the service's line limit, sent
//   through the app's service client and answered; against writing the same bytes to a file.
//
//   app-connect [--runs=10]   (as root: the service's console host runs elevated)

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "api/bff_client.h"
#include "api/tunnel_config.h"
#include "core/config.h"
#include "core/system_clock.h"
#include "options.h"
#include "report.h"
#include "scratch_dir.h"
#include "service_host.h"
#include "stand_in_backend.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "tunnel_configs.h"
#include "vpn/vpn_engine.h"
#include "vpn/vpn_engine_windows.h"

using zemora::bench::Options;
using zemora::bench::Report;

namespace {

// The system clock, also timing its delays of the engine's start-up wait as they really
// ran.
class StartupWaitTimingClock final : public Clock {
public:
    std::chrono::milliseconds now() const override { return system_.now(); }
    QCoro::Task<> delay(std::chrono::milliseconds duration) override {
        QElapsedTimer waited;
        waited.start();
        co_await system_.delay(duration);
        if (duration == WindowsVpnEngine::startupWait) {
            lastStartupWaitMs_ = double(waited.nsecsElapsed()) / 1e6;
        }
    }
    // How long the last start-up wait took; 0 before the first one ended.
    double lastStartupWaitMs() const { return lastStartupWaitMs_; }

private:
    SystemClock system_;
    double lastStartupWaitMs_ = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool waitForStage(VpnNotifier& vpn, VpnStage stage, int timeoutMs) {
    return QTest::qWaitFor([&] { return vpn.state().stage == stage; }, timeoutMs);
}

double fileWriteMs(const std::filesystem::path& path, const std::string& bytes) {
    QElapsedTimer clock;
    clock.start();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const Options options(argc, argv);
    const int runs = int(options.number("runs", 10));

    const zemora::bench::ScratchDir scratch;
    const zemora::bench::ServiceHost service(zemora::bench::defaultServiceDir(), scratch.path());
    const std::unique_ptr<DevbackendProcess> backend = standInBackend::start();
    if (!backend) {
        return 1;
    }
    MemorySecureStore store;
    standInBackend::signUpForADay(*backend, store);
    StartupWaitTimingClock clock;
    AppConfig config = AppConfig::builtIn();
    config.bffBaseUrl = backend->baseUrl();
    config.ipEchoUrl = backend->baseUrl().resolved(QUrl(QStringLiteral("/ip")));
    config.servicePipeName = QString::fromStdString(service.socketPath());
    Providers providers(store, clock, config);
    if (!QTest::qWaitFor([&] { return providers.session().state().me.has_value(); }, 15000)) {
        std::fprintf(stderr, "the account status was not read\n");
        return 1;
    }

    Report report(
        "App connect (state holders and engine in-process, real service, stand-in "
        "backend on loopback; median of " +
        std::to_string(runs) + ")");
    VpnNotifier& vpn = providers.vpn();
    std::vector<double> overheads;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer tap;
        tap.start();
        vpn.connectInBackground();
        if (!waitForStage(vpn, VpnStage::verifying, 10000)) {
            break;
        }
        overheads.push_back(double(tap.nsecsElapsed()) / 1e6 - clock.lastStartupWaitMs());
        if (!waitForStage(vpn, VpnStage::connected, 10000)) {
            break;
        }
        vpn.disconnectInBackground();
        if (!waitForStage(vpn, VpnStage::disconnected, 10000)) {
            break;
        }
    }
    report.mustHold("every connect reached verifying, connected and back",
                    int(overheads.size()) == runs);
    report.belowTarget("connect overhead (connect to verifying, less the 1.2 s wait as it ran)",
                       median(overheads), 50, "ms");

    // The largest configuration the service takes: its 4 MiB line less the request's framing.
    const std::string large = zemora::bench::exitingTunnelConfig(
        (std::size_t(4) << 20) - zemora::bench::startRequestOverhead());
    const TunnelConfig tunnelConfig = TunnelConfig::fromBytes(QByteArray::fromStdString(large));
    std::vector<double> starts;
    std::vector<double> writes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer sent;
        sent.start();
        const auto outcome = runTask(providers.vpnEngine().start(tunnelConfig));
        if (!outcome.succeeded()) {
            std::fprintf(stderr, "start: %s\n", qPrintable(outcome.describe()));
            break;
        }
        starts.push_back(double(sent.nsecsElapsed()) / 1e6);
        writes.push_back(fileWriteMs(scratch.path() / "baseline.json", large));
        runTask(providers.vpnEngine().stop());
    }
    report.mustHold("every 4 MiB start was answered", int(starts.size()) == runs);
    report.ratio("4 MiB start through the app's service client vs a plain file write",
                 median(starts), median(writes), "ms");
    // A missed target is a verdict in the report, not a failure to run.
    return 0;
}
