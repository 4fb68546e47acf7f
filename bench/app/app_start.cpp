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
// With --callgrind=DIR each program is started once more under valgrind's callgrind, which
// dumps its counts at the first frame and at the route: instructions executed to each
// milestone, which the load of a shared machine does not change as it changes times. With
// --smaps, the mappings that hold most of the main shell's resident size are listed.
//
// --app=PATH starts another build of the app (an earlier commit's, to compare).
//
//   app-start [--runs=5] [--settle-ms=3000] [--callgrind=DIR] [--smaps=1] [--app=PATH]

#include <QCoreApplication>
#include <QDir>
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
#include "callgrind_counts.h"
#include "core/keychain_secure_store.h"
#include "options.h"
#include "report.h"
#include "stand_in_backend.h"
#include "support/task_runner.h"

using zemora::bench::callgrindInstructions;
using zemora::bench::Options;
using zemora::bench::Report;

namespace {

struct Start {
    // Milliseconds from the start of the process to the milestone; empty if not seen.
    std::optional<double> firstFrameMs;
    std::optional<double> routeMs;
    double residentMiB = 0;
    double proportionalMiB = 0;
    // The largest mappings' resident sizes ("12.3 MiB  /usr/lib/...").
    QStringList largestMappings;
};

// How a start is watched: plainly, or under callgrind, which writes its counts into
// `callgrindOut` (one file per milestone) when told.
struct Watch {
    QString callgrindOut;
    bool mappings = false;
    // A cache folder kept from start to start (the shaders the graphics driver and Qt compile
    // once), instead of the fresh profile's.
    QString keptCache = {};
};

// The resident size of each mapped file (anonymous memory by its kind) of `pid`, largest
// first.
QStringList largestMappings(qint64 pid, int count) {
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::map<QString, double> kib;
    QString current;
    static const QRegularExpression header(QStringLiteral(R"(^[0-9a-f]+-[0-9a-f]+ )"));
    for (const QByteArray& raw : smaps.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (header.match(line).hasMatch()) {
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            current = fields.size() >= 6 ? fields.mid(5).join(QLatin1Char(' '))
                                         : QStringLiteral("[anonymous]");
        } else if (line.startsWith(QLatin1String("Rss:"))) {
            kib[current] += line.mid(4).trimmed().split(QLatin1Char(' ')).first().toDouble();
        }
    }
    std::vector<std::pair<double, QString>> sorted;
    for (const auto& [name, size] : kib) {
        sorted.emplace_back(size, name);
    }
    std::sort(sorted.rbegin(), sorted.rend());
    QStringList lines;
    for (int i = 0; i < count && i < int(sorted.size()); ++i) {
        lines << QStringLiteral("%1 MiB  %2")
                     .arg(sorted[size_t(i)].first / 1024, 6, 'f', 1)
                     .arg(sorted[size_t(i)].second);
    }
    return lines;
}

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
                int settleMs, const Watch& watch = {}) {
    QTemporaryDir profile;
    QProcessEnvironment environment = base;
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        environment.insert(QLatin1String(variable),
                           profile.filePath(QString::fromLatin1(variable).toLower()));
    }
    if (!watch.keptCache.isEmpty()) {
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), watch.keptCache);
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
    if (watch.callgrindOut.isEmpty()) {
        process.start(program, {});
    } else {
        process.start(QStringLiteral("valgrind"),
                      {QStringLiteral("--tool=callgrind"), QStringLiteral("--quiet"),
                       QStringLiteral("--callgrind-out-file=") + watch.callgrindOut, program});
    }
    // Under callgrind: the counts so far, into a file of their own (callgrind starts counting
    // afresh after each dump).
    const auto dumpCounts = [&](const QString& milestone) {
        if (!watch.callgrindOut.isEmpty()) {
            QProcess::execute(
                QStringLiteral("callgrind_control"),
                {QStringLiteral("--dump=") + milestone, QString::number(process.processId())});
        }
    };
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
                dumpCounts(QStringLiteral("first-frame"));
            } else if (what == QStringLiteral("route ") + route && !start.routeMs) {
                start.routeMs = at - double(startedMs);
                dumpCounts(QStringLiteral("route"));
            }
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardError, readLines);
    const int patienceMs = watch.callgrindOut.isEmpty() ? 20000 : 600000;
    if (!QTest::qWaitFor([&] { return start.firstFrameMs && (route.isEmpty() || start.routeMs); },
                         patienceMs)) {
        std::fprintf(stderr, "%s: no first frame or route %s within 20 s\n", qPrintable(program),
                     qPrintable(route));
    }
    QTest::qWait(settleMs);
    start.residentMiB = procMiB(process.processId(), "status", "VmRSS:");
    start.proportionalMiB = procMiB(process.processId(), "smaps_rollup", "Pss:");
    if (watch.mappings) {
        start.largestMappings = largestMappings(process.processId(), 16);
    }
    process.terminate();
    if (!process.waitForFinished(watch.callgrindOut.isEmpty() ? 5000 : 120000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return start;
}

// Instructions to the first frame and from there to the route of one start under callgrind.
struct Counted {
    double toFirstFrame = 0;
    double toRoute = 0;
};

Counted countOnce(const QString& directory, const QString& name, const QString& program,
                  const QProcessEnvironment& environment, const QString& route) {
    const QString out = directory + QLatin1Char('/') + name + QStringLiteral(".callgrind");
    for (const QString& old : QDir(directory).entryList({name + QStringLiteral(".callgrind*")})) {
        QFile::remove(directory + QLatin1Char('/') + old);
    }
    startOnce(program, environment, route, 0, Watch{.callgrindOut = out, .mappings = false});
    // Dumps are numbered in order: .1 at the first frame, .2 at the route.
    Counted counted;
    counted.toFirstFrame = callgrindInstructions((out + QStringLiteral(".1")).toStdString());
    counted.toRoute =
        counted.toFirstFrame + callgrindInstructions((out + QStringLiteral(".2")).toStdString());
    return counted;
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

// With `keepCache`, every start uses the cache folder of the one before, as each start of a
// user's after the first does; otherwise each starts with nothing cached, like the first.
Series startMany(int runs, const QString& program, const QProcessEnvironment& environment,
                 const QString& route, int settleMs, QStringList* largest = nullptr,
                 bool keepCache = false) {
    Series series;
    QTemporaryDir cache;
    const QString keptCache = keepCache ? cache.path() : QString();
    // One start first, not counted: it brings the libraries into the page cache, as any start
    // after the machine's first has them (and fills the kept cache).
    startOnce(program, environment, route, 0,
              Watch{.callgrindOut = {}, .mappings = false, .keptCache = keptCache});
    for (int run = 0; run < runs; ++run) {
        const bool last = run == runs - 1;
        const Start start = startOnce(program, environment, route, settleMs,
                                      Watch{.callgrindOut = {},
                                            .mappings = last && largest != nullptr,
                                            .keptCache = keptCache});
        if (last && largest) {
            *largest = start.largestMappings;
        }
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
    const QString callgrindDir = QString::fromStdString(options.text("callgrind", ""));
    const bool listMappings = options.number("smaps", 0) != 0;
    const QString app = QString::fromStdString(options.text("app", ZEMORA_BENCH_APP));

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
    const Series welcome = startMany(runs, app, environment, QStringLiteral("/welcome"), settleMs);
    report.mustHold("every start reached its first frame and the welcome route",
                    baseline.missing == 0 && welcome.missing == 0);
    // The renderer of the machine sets the empty window's figures; what the app adds is its own.
    report.ratioTarget("first frame vs an empty Qt Quick window", median(welcome.firstFrame),
                       median(baseline.firstFrame), "ms", 1.5);
    report.note("welcome route reached after " + ms(median(welcome.route)));
    const Series baselineCached = startMany(runs, QStringLiteral(ZEMORA_BENCH_EMPTY_WINDOW),
                                            environment, {}, 0, nullptr, true);
    const Series welcomeCached =
        startMany(runs, app, environment, QStringLiteral("/welcome"), 0, nullptr, true);
    report.ratio(
        "first frame with the shader caches of an earlier start (every start after the "
        "first) vs the empty window's",
        median(welcomeCached.firstFrame), median(baselineCached.firstFrame), "ms");
    Counted emptyCounted;
    Counted welcomeCounted;
    if (!callgrindDir.isEmpty()) {
        QDir().mkpath(callgrindDir);
        emptyCounted = countOnce(callgrindDir, QStringLiteral("empty-window"),
                                 QStringLiteral(ZEMORA_BENCH_EMPTY_WINDOW), environment, {});
        welcomeCounted = countOnce(callgrindDir, QStringLiteral("welcome"), app, environment,
                                   QStringLiteral("/welcome"));
        report.ratio("instructions to the first frame (callgrind) vs an empty Qt Quick window",
                     welcomeCounted.toFirstFrame / 1e6, emptyCounted.toFirstFrame / 1e6, "million");
        report.note("instructions to the welcome route " +
                    std::to_string(qRound64(welcomeCounted.toRoute / 1e6)) + " million");
    }

    // Signed in: an account made through the app's own client into the session's Secret
    // Service, where the app finds it at its start.
    KeychainSecureStore store;
    standInBackend::signUpForADay(*backend, store);
    QStringList shellMappings;
    const Series shell = startMany(runs, app, environment, QStringLiteral("/app"), settleMs,
                                   listMappings ? &shellMappings : nullptr);
    report.mustHold("every signed-in start reached the main shell", shell.missing == 0);
    report.note("main shell reached after " + ms(median(shell.route)));
    if (!callgrindDir.isEmpty()) {
        const Counted shellCounted = countOnce(callgrindDir, QStringLiteral("main-shell"), app,
                                               environment, QStringLiteral("/app"));
        report.ratio("instructions to the main shell (callgrind) vs the empty window's first frame",
                     shellCounted.toRoute / 1e6, emptyCounted.toFirstFrame / 1e6, "million");
    }
    if (!shellMappings.isEmpty()) {
        report.note("the largest resident mappings on the main shell:");
        for (const QString& line : shellMappings) {
            report.note("  " + line.toStdString());
        }
    }

    report.note("idle resident size: empty window " + mib(median(baseline.resident)) +
                " (proportional " + mib(median(baseline.proportional)) + "), welcome " +
                mib(median(welcome.resident)) + " (proportional " +
                mib(median(welcome.proportional)) + ")");
    report.ratioTarget("idle resident size on the main shell vs an empty Qt Quick window",
                       median(shell.resident), median(baseline.resident), "MiB", 1.2);
    report.note("idle proportional size on the main shell " + mib(median(shell.proportional)));
    for (const QString& key :
         {BffClient::tokenKey, BffClient::accountNumberKey, BffClient::deviceIdKey}) {
        await(store.remove(key));
    }
    // A missed target is a verdict in the report, not a failure to run.
    return 0;
}
