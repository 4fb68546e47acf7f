// How fast the app starts and how much memory it holds once idle, measured from outside on
// its real executable under the display of the run (Xvfb): from the moment it is started to
// its first frame and to the welcome route, then its resident size after it has sat idle on
// the welcome screen and, signed in, on the main shell. The same is measured for the cheapest
// Qt Quick window (empty-window), started the same way.
//
// The times come from the programs' own milestone lines ("first frame", "route …"), stamped
// with the monotonic clock by the message pattern. Each start gets a profile of its own
// (settings, caches); the secure store is the Secret Service of the run's session, which
// scripts/bench makes fresh (with-keyring).
//
//   app-start [--runs=5] [--settle-ms=3000]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "api/bff_client.h"
#include "core/keychain_secure_store.h"
#include "options.h"
#include "report.h"
#include "stand_in_backend.h"
#include "support/task_runner.h"

using zemora::bench::Options;
using zemora::bench::Report;

namespace {

struct Start {
    // Milliseconds from the start of the process to the milestone; empty if not seen.
    std::optional<double> firstFrameMs;
    std::optional<double> routeMs;
    double residentMiB = 0;
    double proportionalMiB = 0;
};

// A figure of /proc/<pid>/<file> in kB ("VmRSS:", "Pss:"), as MiB.
double procMiB(qint64 pid, const char* file, const QByteArray& key) {
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Starts `program`, waits for its first frame and for `route` (when not empty), lets it sit
// for settleMs and reads its memory; then ends it.
Start startOnce(const QString& program, const QProcessEnvironment& base, const QString& route,
                int settleMs) {
    QTemporaryDir profile;
    QProcessEnvironment environment = base;
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        environment.insert(QLatin1String(variable),
                           profile.filePath(QString::fromLatin1(variable).toLower()));
    }
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("zemora.milestones.info=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{time boot} %{message}"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer now;
    now.start();
    // The monotonic clock that the message pattern's %{time boot} reads too.
    const qint64 startedMs = now.msecsSinceReference();
    process.start(program, {});
    Start start;
    if (!process.waitForStarted(10000)) {
        return start;
    }
    static const QRegularExpression stamped(QStringLiteral(R"(^\s*(\d+)\.(\d{3}) (.*)$)"));
    QByteArray pending;
    const auto readLines = [&] {
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            const QRegularExpressionMatch match = stamped.match(line);
            if (!match.hasMatch()) {
                continue;
            }
            const double at = match.captured(1).toDouble() * 1000 + match.captured(2).toDouble();
            const QString what = match.captured(3);
            if (what == QLatin1String("first frame") && !start.firstFrameMs) {
                start.firstFrameMs = at - double(startedMs);
            } else if (what == QStringLiteral("route ") + route && !start.routeMs) {
                start.routeMs = at - double(startedMs);
            }
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardError, readLines);
    if (!QTest::qWaitFor([&] { return start.firstFrameMs && (route.isEmpty() || start.routeMs); },
                         20000)) {
        std::fprintf(stderr, "%s: no first frame or route %s within 20 s\n", qPrintable(program),
                     qPrintable(route));
    }
    QTest::qWait(settleMs);
    start.residentMiB = procMiB(process.processId(), "status", "VmRSS:");
    start.proportionalMiB = procMiB(process.processId(), "smaps_rollup", "Pss:");
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return start;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> firstFrame;
    std::vector<double> route;
    std::vector<double> resident;
    std::vector<double> proportional;
    int missing = 0;
};

Series startMany(int runs, const QString& program, const QProcessEnvironment& environment,
                 const QString& route, int settleMs) {
    Series series;
    // One start first, not counted: it brings the libraries into the page cache, as any start
    // after the machine's first has them.
    startOnce(program, environment, route, 0);
    for (int run = 0; run < runs; ++run) {
        const Start start = startOnce(program, environment, route, settleMs);
        if (!start.firstFrameMs || (!route.isEmpty() && !start.routeMs)) {
            ++series.missing;
            continue;
        }
        series.firstFrame.push_back(*start.firstFrameMs);
        if (start.routeMs) {
            series.route.push_back(*start.routeMs);
        }
        series.resident.push_back(start.residentMiB);
        series.proportional.push_back(start.proportionalMiB);
    }
    return series;
}

std::string ms(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ms", value);
    return text;
}

std::string mib(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const Options options(argc, argv);
    const int runs = int(options.number("runs", 5));
    const int settleMs = int(options.number("settle-ms", 3000));

    const std::unique_ptr<DevbackendProcess> backend = standInBackend::start();
    if (!backend) {
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEMORA_BFF_BASE_URL"), backend->baseUrl().toString());
    environment.insert(QStringLiteral("ZEMORA_IP_ECHO_URL"),
                       backend->baseUrl().resolved(QUrl(QStringLiteral("/ip"))).toString());

    Report report("App start and idle memory (real executable, Xvfb; median of " +
                  std::to_string(runs) + " starts)");
    const Series baseline =
        startMany(runs, QStringLiteral(ZEMORA_BENCH_EMPTY_WINDOW), environment, {}, settleMs);
    const Series welcome = startMany(runs, QStringLiteral(ZEMORA_BENCH_APP), environment,
                                     QStringLiteral("/welcome"), settleMs);
    report.mustHold("every start reached its first frame and the welcome route",
                    baseline.missing == 0 && welcome.missing == 0);
    report.ratio("first frame vs an empty Qt Quick window", median(welcome.firstFrame),
                 median(baseline.firstFrame), "ms");
    report.belowTarget("first frame", median(welcome.firstFrame), 300, "ms");
    report.note("welcome route reached after " + ms(median(welcome.route)));

    // Signed in: an account made through the app's own client into the session's Secret
    // Service, where the app finds it at its start.
    KeychainSecureStore store;
    standInBackend::signUpForADay(*backend, store);
    const Series shell = startMany(runs, QStringLiteral(ZEMORA_BENCH_APP), environment,
                                   QStringLiteral("/app"), settleMs);
    report.mustHold("every signed-in start reached the main shell", shell.missing == 0);
    report.note("main shell reached after " + ms(median(shell.route)));

    report.note("idle resident size: empty window " + mib(median(baseline.resident)) +
                " (proportional " + mib(median(baseline.proportional)) + "), welcome " +
                mib(median(welcome.resident)) + " (proportional " +
                mib(median(welcome.proportional)) + ")");
    report.ratio("idle resident size on the main shell vs an empty Qt Quick window",
                 median(shell.resident), median(baseline.resident), "MiB");
    report.belowTarget("idle resident size on the main shell", median(shell.resident), 60, "MiB");
    report.note("idle proportional size on the main shell " + mib(median(shell.proportional)));
    for (const QString& key :
         {BffClient::tokenKey, BffClient::accountNumberKey, BffClient::deviceIdKey}) {
        await(store.remove(key));
    }
    // A missed target is a verdict in the report, not a failure to run.
    return 0;
}
