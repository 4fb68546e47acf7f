// The update holder against the stand-in backend: the offer, a real download with its digest
// check, the private download folder, the progress reports in virtual time, and stand-in
// installers run through the real process runner, with the app's end observed at the seam.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "api/bff_client.h"
#include "state/installer_folder.h"
#include "state/process_installer_host.h"
#include "state/providers.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"
#include "vpn/vpn_status.h"

// Drives UpdateNotifier from offer to app exit against a backend process that serves real files
// over HTTPS. A test usually publishes an update, lets check() turn it into a state, then awaits
// downloadAndInstall(), which ends in RecordingInstallerHost running a small shell script in place
// of an installer. The fixture's signal handlers collect each announced state and the last
// verified path, and the backend's request log tells how often something was fetched. One backend
// serves the whole run and is reset before each test, while the other objects are built anew and
// hold references to each other, so their creation and destruction order matters. Registering the
// enum here lets the data tables use phases as columns.
Q_DECLARE_METATYPE(UpdatePhase)

using std::chrono::milliseconds;

namespace {

// Both values go into the download path as "1.0.42-42", but build 42 alone decides whether an
// update is newer. It is one above the "41" that init() gives the holder, so a plain publish()
// counts as an update.
const QString offeredVersion = QStringLiteral("1.0.42");
constexpr int offeredBuild = 42;

// The first line makes the downloaded file something a POSIX system can start directly, whatever
// its file name ends in. The script's exit code then takes the same way back as a real installer's
// would.
QString exitingWith(int code) {
    return QStringLiteral("#!/bin/sh\nexit %1\n").arg(code);
}

// Runs the installer with the real process runner, recording each run and how the VPN stood
// at that moment, and records the app's end instead of ending the test. Exit codes above 255
// cannot come from a POSIX process: for those the test sets `answer`, and nothing is run.
class RecordingInstallerHost final : public ProcessInstallerHost {
public:
    // Keeps a reference to the engine, so the engine must outlive the host. cleanup() resets host_
    // before engine_ for that reason.
    explicit RecordingInstallerHost(FakeVpnEngine& engine) : engine_(engine) {}

    // The run is recorded before anything is awaited, so the stop count is the one that held when
    // the installer was about to start. Program and arguments are taken by value because a
    // coroutine keeps its parameters in its own frame, where they outlast the caller's variables
    // while the process runs.
    QCoro::Task<int> runInstaller(QString program, QStringList arguments) override {
        runs.append({program, arguments, engine_.stopCalls});
        // With an answer set the base class is not called and no process starts, yet the run still
        // counts in `runs`. The answer stays in force for later runs until a test resets it.
        if (answer) {
            co_return *answer;
        }
        const int code = co_await ProcessInstallerHost::runInstaller(program, arguments);
        co_return code;
    }
    // Swallows the request to end the app, so the test process lives on and can check that the
    // status was passed exactly once.
    void exitApp(int status) override { exitStatuses.append(status); }

    struct Run {
        QString program;
        QStringList arguments;
        // How often the tunnel had been asked to stop when the installer started.
        int stopsBefore;
    };
    QList<Run> runs;
    QList<int> exitStatuses;
    std::optional<int> answer;

private:
    FakeVpnEngine& engine_;
};

}  // namespace

class UpdateNotifierTest : public QObject {
    Q_OBJECT

private:
    // Started once for the whole run because it is a separate process. The members below it are
    // made afresh by init() for each test and each data row.
    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<QTemporaryDir> temp_;
    std::unique_ptr<MemorySecureStore> store_;
    std::unique_ptr<BffClient> client_;
    std::unique_ptr<FakeVpnEngine> engine_;
    std::unique_ptr<VpnNotifier> vpn_;
    std::unique_ptr<RecordingInstallerHost> host_;
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<UpdateNotifier> notifier_;
    // The installer the holder last announced as verified.
    std::optional<QString> verifiedInstaller_;
    // Each state in the order it was announced. Tests clear the list to watch a single stage, or
    // check its size to show that nothing was announced.
    QList<UpdateUiState> states_;
    // Counts how often the VPN holder was asked for, whether by the update holder or by a test. A
    // count of 0 after a check or a refused file shows that the tunnel was not touched.
    int vpnReads_ = 0;

    // Makes the holder on first use and hands out the same one afterwards. The update holder gets
    // this function instead of a reference, so that merely checking for updates does not build the
    // VPN side.
    VpnNotifier& vpn() {
        ++vpnReads_;
        if (!vpn_) {
            vpn_ = std::make_unique<VpnNotifier>(*engine_, *client_, *store_);
        }
        return *vpn_;
    }

    // Replaces the holder and forgets what the former one announced, so a test can call it again
    // after init() to run as another build. The handlers are connected after construction and
    // therefore record only what happens from then on.
    void makeNotifier(const QString& runningBuild) {
        notifier_ = std::make_unique<UpdateNotifier>(
            *client_, runningBuild, *clock_, *host_, [this]() -> VpnNotifier& { return vpn(); },
            temp_->path());
        states_.clear();
        verifiedInstaller_.reset();
        connect(notifier_.get(), &UpdateNotifier::stateChanged, this,
                [this](const UpdateUiState& state) { states_.append(state); });
        connect(notifier_.get(), &UpdateNotifier::installerVerified, this,
                [this](const QString& path) { verifiedInstaller_ = path; });
    }

    // Publishes the update (fields of /test/publish-update beyond version and build) and
    // answers what the backend will offer.
    QJsonObject publish(QJsonObject fields = {}, int build = offeredBuild) {
        // insert() replaces an existing key, so version, build and platform given in `fields` are
        // overwritten. Another build has to be passed as the second argument.
        fields.insert(QStringLiteral("version"), offeredVersion);
        fields.insert(QStringLiteral("build"), build);
        fields.insert(QStringLiteral("platform"), UpdateNotifier::updatePlatform());
        const auto outcome =
            runTask(backend_->post(QStringLiteral("/test/publish-update"), fields));
        // A failed publish gives an empty object, which offer() takes as its sign to stop. Tests
        // that ignore the result notice it later, when the expected offer does not appear.
        if (!outcome.succeeded()) {
            qWarning("publishing failed: %s", qPrintable(outcome.describe()));
            return {};
        }
        return outcome.value->toObject();
    }

    // Publishes `content` as the installer and lets the holder offer it.
    bool offer(const QString& content, QJsonObject fields = {}) {
        fields.insert(QStringLiteral("content"), content);
        if (publish(fields).isEmpty()) {
            return false;
        }
        // Both conditions are needed: check() also completes normally when the backend answers
        // with an error, and then leaves the phase as it was. The phase alone tells that the offer
        // has arrived.
        const auto checked = runTask(notifier_->check());
        return checked.succeeded() && notifier_->state().phase == UpdatePhase::available;
    }

    // Asks the backend for its own record of requests to one path, so the counts rest on what
    // reached the server and not on what the holder reports about itself.
    QJsonArray requestsTo(const QString& path) {
        const auto outcome = runTask(backend_->get(QStringLiteral("/test/requests?path=") + path));
        return outcome.succeeded() ? outcome.value->toArray() : QJsonArray{};
    }

    // Counts requests for the file of build 42, whatever their answer was: a request answered with
    // 404 counts too. Downloads of build 43 go to another path and are not included.
    int downloads() {
        return int(requestsTo(QStringLiteral("/downloads/zemora-setup-%1-%2.exe")
                                  .arg(offeredVersion)
                                  .arg(offeredBuild))
                       .size());
    }

    // The next download of the offered installer is answered only after `delay`.
    void holdNextDownload(milliseconds delay) {
        // Queues a one-time answer matched by method and path, so requests to other paths do not
        // use it up. With status 0 the delay is the only change: the file itself is still
        // delivered afterwards.
        const auto queued = runTask(backend_->post(
            QStringLiteral("/test/next"),
            QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                        {QStringLiteral("path"), QStringLiteral("/downloads/zemora-setup-%1-%2.exe")
                                                     .arg(offeredVersion)
                                                     .arg(offeredBuild)},
                        {QStringLiteral("status"), 0},
                        {QStringLiteral("delayMs"), qint64(delay.count())}}));
        // A failing check macro in a helper returns from the helper only. The test is marked as
        // failed but goes on with its next line.
        QVERIFY2(queued.succeeded(), qPrintable(queued.describe()));
    }

    // Success here means only that the task ended without an exception. A refused download or a
    // failing installer is reported through the holder's state, so each test must look there for
    // the real outcome.
    void install() {
        const auto outcome = runTask(notifier_->downloadAndInstall());
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
    }

    // Asks the product's own function for the folder, so the expected paths follow it if the
    // folder name changes.
    QString preferredFolder() const {
        return QString::fromStdString(
            preferredInstallerFolder(temp_->path().toStdString()).string());
    }

private slots:
    // Qt Test calls this once before the first test and runs none of the tests if it fails, so a
    // backend that cannot start gives one clear error.
    void initTestCase() {
        // Over HTTPS, as the product downloads its updates.
        backend_ = std::make_unique<DevbackendProcess>(QStringList{}, DevbackendTls{});
        QVERIFY2(backend_->startError().isEmpty(), qPrintable(backend_->startError()));
    }

    // Runs before every test and every data row. The backend is shared, so its published update,
    // queued answers and request log must be cleared first. The objects follow in order of need:
    // the client takes the store, the host takes the engine, and the holder comes last because it
    // takes the client, clock, host and folder.
    void init() {
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
        temp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(temp_->isValid());
        store_ = std::make_unique<MemorySecureStore>();
        client_ =
            std::make_unique<BffClient>(*store_, backend_->baseUrl(), trustingOptions(*backend_));
        engine_ = std::make_unique<FakeVpnEngine>();
        host_ = std::make_unique<RecordingInstallerHost>(*engine_);
        clock_ = std::make_unique<VirtualClock>();
        vpnReads_ = 0;
        makeNotifier(QStringLiteral("41"));
    }

    // Takes things down so that nobody is left with a reference to a destroyed object: the holder
    // goes before its clock, host and client, the host and the VPN holder before the engine, and
    // the client before the store. The folder goes last and removes the downloaded files.
    void cleanup() {
        notifier_.reset();
        clock_.reset();
        host_.reset();
        vpn_.reset();
        engine_.reset();
        client_.reset();
        store_.reset();
        temp_.reset();
    }

    void cleanupTestCase() { backend_.reset(); }

    // An update is offered when its build, 42, is above the running one, and it is mandatory when
    // the running build is below the minimum. With 41 running, a minimum of 42 gives a mandatory
    // offer, while a minimum of 41 is just met and leaves it optional.
    void offersOnlyANewerBuild_data() {
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("minSupported");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("mandatory");

        QTest::newRow("41, minimum 40: optional") << "41" << 40 << true << false;
        QTest::newRow("41, minimum 42: mandatory") << "41" << 42 << true << true;
        QTest::newRow("41, minimum 41: optional") << "41" << 41 << true << false;
        QTest::newRow("the same build") << "42" << 1 << false << false;
        QTest::newRow("a later build") << "43" << 1 << false << false;
        // Not a number counts as 0: below any build, and below the default minimum of 1.
        QTest::newRow("empty") << "" << 1 << true << true;
        QTest::newRow("not a number") << "41a" << 1 << true << true;
    }

    void offersOnlyANewerBuild() {
        QFETCH(QString, running);
        QFETCH(int, minSupported);
        QFETCH(bool, offered);
        QFETCH(bool, mandatory);
        // Replaces the holder that init() made for build 41, since the running build is fixed when
        // the holder is constructed.
        makeNotifier(running);
        const QJsonObject published =
            publish({{QStringLiteral("minSupportedBuild"), minSupported}});

        const auto outcome = runTask(notifier_->check());

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        // Being up to date is not announced: the state still equals a fresh one and no signal was
        // sent, so a view has nothing to redraw.
        if (!offered) {
            QCOMPARE(notifier_->state(), UpdateUiState{});
            QVERIFY(states_.isEmpty());
            return;
        }
        UpdateUiState expected;
        expected.phase = UpdatePhase::available;
        // The expected details are parsed from the backend's own answer to the publish, so the
        // comparison covers whatever the state carries and not just the version and build.
        expected.info = AppUpdateInfo::fromJson(published);
        expected.mandatory = mandatory;
        QCOMPARE(notifier_->state(), expected);
        QCOMPARE(notifier_->state().version(), offeredVersion);
        QCOMPARE(notifier_->state().phase, UpdatePhase::available);
        QCOMPARE(notifier_->state().mandatory, mandatory);
        // Nothing was installed, so the VPN holder was not even made.
        QCOMPARE(vpnReads_, 0);
    }

    void checkAsksForThisPlatform() {
        publish();
        QVERIFY(runTask(notifier_->check()).succeeded());

        const QJsonArray requests = requestsTo(QStringLiteral("/api/app/latest"));
        QCOMPARE(requests.size(), 1);
        // The log entry keeps the query parameters as an object, which allows a check for a
        // parameter that must be absent as well as for those that must be present.
        const QJsonObject query = requests[0][QStringLiteral("query")].toObject();
        // The backend publishes builds per platform under these names.
#if defined(Q_OS_WIN)
        const QString platform = QStringLiteral("windows");
#else
        const QString platform = QStringLiteral("linux");
#endif
        QCOMPARE(query[QStringLiteral("platform")].toString(), platform);
        QCOMPARE(query[QStringLiteral("arch")].toString(), QStringLiteral("x86_64"));
        QVERIFY(!query.contains(QStringLiteral("abi")));
        // Asked again while an offer stands: no request.
        QVERIFY(runTask(notifier_->check()).succeeded());
        // The count covers both checks. It stays at 1 because the second one saw the standing
        // offer and finished without asking the backend.
        QCOMPARE(requestsTo(QStringLiteral("/api/app/latest")).size(), 1);
    }

    void failedCheckChangesNothing_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("nothing published") << 404;
        QTest::newRow("backend failure") << 500;
        QTest::newRow("throttled") << 429;
    }

    void failedCheckChangesNothing() {
        QFETCH(int, status);
        // A real update is published first, so that an unchanged state can come only from the
        // failed request and not from having nothing to offer. The queued status then replaces the
        // answer to the next check alone.
        publish();
        QVERIFY(runTask(backend_->post(
                            QStringLiteral("/test/next"),
                            QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                                        {QStringLiteral("path"), QStringLiteral("/api/app/latest")},
                                        {QStringLiteral("status"), status}}))
                    .succeeded());

        const auto outcome = runTask(notifier_->check());

        // The error does not leave check(): the task completes normally and the user sees nothing,
        // because a failed background check is no reason to show the card.
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(notifier_->state(), UpdateUiState{});
        QVERIFY(states_.isEmpty());
    }

    // A non-zero exit code leads to readyToInstall with an error naming the code, except 1223,
    // which leaves no error. A run without an exit code, by a crash or a failed start, leads to
    // failed. The codes 1223 and 1603 do not fit into a POSIX exit status and are therefore
    // answered by the host.
    void installerOutcome_data() {
        QTest::addColumn<QString>("content");  // empty: the backend's generated bytes
        QTest::addColumn<int>("answer");       // -1: run the installer for real
        QTest::addColumn<UpdatePhase>("phase");
        QTest::addColumn<QString>("error");  // a prefix; "none": no error
        QTest::addColumn<bool>("appEnds");

        QTest::newRow("succeeds") << exitingWith(0) << -1 << UpdatePhase::installing << "none"
                                  << true;
        QTest::newRow("elevation declined")
            << exitingWith(0) << 1223 << UpdatePhase::readyToInstall << "none" << false;
        QTest::newRow("fails") << exitingWith(5) << -1 << UpdatePhase::readyToInstall
                               << "installer_failed_5" << false;
        QTest::newRow("fails with a large code")
            << exitingWith(0) << 1603 << UpdatePhase::readyToInstall << "installer_failed_1603"
            << false;
        // A crash has no exit code; it is no success.
        QTest::newRow("crashes") << QStringLiteral("#!/bin/sh\nkill -KILL $$\n") << -1
                                 << UpdatePhase::failed << "the installer crashed" << false;
        // The generated bytes are no program this system can start.
        QTest::newRow("cannot be started")
            << QString() << -1 << UpdatePhase::failed << "exec" << false;
    }

    void installerOutcome() {
        QFETCH(QString, content);
        QFETCH(int, answer);
        QFETCH(UpdatePhase, phase);
        QFETCH(QString, error);
        QFETCH(bool, appEnds);
        // A value of -1 leaves the host without an answer, so the script is really run.
        if (answer >= 0) {
            host_->answer = answer;
        }
        // offer() would send an empty "content" field. Publishing without the field is what makes
        // the backend generate its own bytes.
        if (content.isEmpty()) {
            publish();
            QVERIFY(runTask(notifier_->check()).succeeded());
        } else {
            QVERIFY(offer(content));
        }
        // The tunnel is up when the user asks for the update.
        vpn();
        // The VPN holder must exist before the engine reports, or it would miss the report. The
        // connected stage gives the update a tunnel to bring down.
        engine_->report(VpnStatus{VpnStage::connected, QStringLiteral("198.51.100.4"), {}});
        QCOMPARE(vpn_->state().stage, VpnStage::connected);

        install();

        // Comparing the names makes a mismatch print readable phases.
        QCOMPARE(updatePhaseName(notifier_->state().phase), updatePhaseName(phase));
        if (error == QStringLiteral("none")) {
            QCOMPARE(notifier_->state().error, std::nullopt);
        } else {
            QVERIFY2(notifier_->state().errorOrEmpty().startsWith(error) &&
                         !notifier_->state().errorOrEmpty().isEmpty(),
                     qPrintable(notifier_->state().errorOrEmpty()));
        }
        // The app is asked to end, with status 0, only after a successful installer. In the other
        // rows it has to keep running so that the user can try again.
        QCOMPARE(host_->exitStatuses, appEnds ? QList<int>{0} : QList<int>{});
        QCOMPARE(host_->runs.size(), 1);
        // The tunnel was brought down before the installer started.
        QCOMPARE(host_->runs[0].stopsBefore, 1);
        QCOMPARE(host_->runs[0].arguments,
                 (QStringList{QStringLiteral("/SILENT"), QStringLiteral("/NORESTART"),
                              QStringLiteral("/RELAUNCH=1")}));
        QCOMPARE(
            host_->runs[0].program,
            QStringLiteral("%1/zemora-update-%2.exe").arg(preferredFolder()).arg(offeredBuild));
        QCOMPARE(verifiedInstaller_, host_->runs[0].program);
        QCOMPARE(downloads(), 1);
        if (appEnds) {
            return;
        }

        // "Install" / "Retry" runs the kept installer again, without downloading it again.
        install();

        // The file is kept after a failed run whether the phase is readyToInstall or failed, so
        // the second run uses the same path and the request count stays at 1. An answer set for
        // the row still applies, which is why the phase comes out the same.
        QCOMPARE(host_->runs.size(), 2);
        QCOMPARE(host_->runs[1].program, host_->runs[0].program);
        QCOMPARE(downloads(), 1);
        QCOMPARE(updatePhaseName(notifier_->state().phase), updatePhaseName(phase));
    }

    void installerSeesItsCommandLine() {
        // The script writes each argument it receives on its own line, so the file shows how the
        // command line was really split and not just what the host was given. Only %1 is filled in
        // by arg(): the %s has no digit after the percent sign and is left for the shell's printf.
        const QString argumentsFile = temp_->filePath(QStringLiteral("arguments"));
        QVERIFY(offer(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit 0\n")
                          .arg(argumentsFile)));

        install();

        QFile written(argumentsFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("/SILENT\n/NORESTART\n/RELAUNCH=1\n"));
        QCOMPARE(host_->exitStatuses, QList<int>{0});
    }

    void verifiedInstallerIsTheUsersAlone() {
        QVERIFY(offer(exitingWith(0)));

        install();

        const QFileInfo installer(*verifiedInstaller_);
        QVERIFY(installer.isFile() && !installer.isSymLink());
        // The comparison is exact, so a bit for the group or for others would fail it. Qt reports
        // the owner's rights and the current user's rights as separate flags, and since both are
        // the same person here, both sets appear.
        QCOMPARE(installer.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        QVERIFY(installer.isExecutable());
        QCOMPARE(installer.ownerId(), QFileInfo(temp_->path()).ownerId());
    }

    void digestIsChecked_data() {
        QTest::addColumn<QString>("announced");  // "real", "REAL" (in capitals), or a digest
        QTest::addColumn<bool>("accepted");

        QTest::newRow("matching") << "real" << true;
        QTest::newRow("matching but for letter case") << "REAL" << true;
        QTest::newRow("another file's") << QString(64, QLatin1Char('a')) << false;
        QTest::newRow("empty") << "" << false;
    }

    void digestIsChecked() {
        QFETCH(QString, announced);
        QFETCH(bool, accepted);
        const QString content = exitingWith(0);
        // The first publish serves only to learn the digest the backend computes for this content.
        // The second one, through offer(), announces the digest chosen by the row while serving
        // the same bytes.
        const QString real =
            publish({{QStringLiteral("content"), content}})[QStringLiteral("sha256")].toString();
        QVERIFY(!real.isEmpty());
        // "REAL" turns the hex digits into capitals, which must still match. The row with 64
        // letters has the length of a genuine SHA-256 value but belongs to other bytes, and an
        // empty digest is refused too instead of switching the check off.
        const QString digest = announced == QStringLiteral("real")   ? real
                               : announced == QStringLiteral("REAL") ? real.toUpper()
                                                                     : announced;
        QVERIFY(offer(content, {{QStringLiteral("sha256"), digest}}));
        const QString destination =
            QStringLiteral("%1/zemora-update-%2.exe").arg(preferredFolder()).arg(offeredBuild);

        install();

        QCOMPARE(downloads(), 1);
        if (accepted) {
            QCOMPARE(host_->exitStatuses, QList<int>{0});
            QCOMPARE(verifiedInstaller_, destination);
            return;
        }
        QCOMPARE(notifier_->state().phase, UpdatePhase::failed);
        QCOMPARE(notifier_->state().errorOrEmpty(), QStringLiteral("checksum_mismatch"));
        // A refused file does not stay at the place a verified one would have, so it cannot be
        // taken for a kept installer on the next attempt.
        QVERIFY(!QFile::exists(destination));
        QCOMPARE(verifiedInstaller_, std::nullopt);
        QVERIFY(host_->runs.isEmpty());
        // Nothing was installed, so the tunnel was left alone.
        QCOMPARE(vpnReads_, 0);

        // "Retry" downloads again.
        install();

        // With no file kept, the retry has to fetch again, hence the second request. The announced
        // digest has not changed, so the result is the same error.
        QCOMPARE(downloads(), 2);
        QCOMPARE(notifier_->state().errorOrEmpty(), QStringLiteral("checksum_mismatch"));
    }

    void failedDownloadCanBeRetried() {
        QVERIFY(offer(exitingWith(0)));
        // The 404 is queued for the download path and is used up by one request. The first attempt
        // fails and the second gets the real file, which gives two requests in the log.
        QVERIFY(
            runTask(backend_->post(QStringLiteral("/test/next"),
                                   QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                                               {QStringLiteral("path"),
                                                QStringLiteral("/downloads/zemora-setup-%1-%2.exe")
                                                    .arg(offeredVersion)
                                                    .arg(offeredBuild)},
                                               {QStringLiteral("status"), 404}}))
                .succeeded());

        install();

        QCOMPARE(notifier_->state().phase, UpdatePhase::failed);
        QVERIFY2(notifier_->state().errorOrEmpty().contains(QStringLiteral("404")),
                 qPrintable(notifier_->state().errorOrEmpty()));
        QCOMPARE(verifiedInstaller_, std::nullopt);

        install();

        QCOMPARE(host_->exitStatuses, QList<int>{0});
        QCOMPARE(notifier_->state().error, std::nullopt);
        QCOMPARE(downloads(), 2);
    }

    // The latest update as the backend will answer it, with `fields` changed.
    void answerLatestWith(const QJsonObject& published, const QJsonObject& fields) {
        QJsonObject body = published;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            body.insert(it.key(), it.value());
        }
        const auto queued = runTask(
            backend_->post(QStringLiteral("/test/next"),
                           QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                                       {QStringLiteral("path"), QStringLiteral("/api/app/latest")},
                                       {QStringLiteral("status"), 200},
                                       {QStringLiteral("body"), body}}));
        QVERIFY2(queued.succeeded(), qPrintable(queued.describe()));
    }

    // A file of another size than the metadata announces is no update, whatever its digest:
    // it is refused before the digest is taken.
    void sizeIsCheckedBeforeTheDigest() {
        const QJsonObject published = publish({{QStringLiteral("content"), exitingWith(0)}});
        const qint64 size = published[QStringLiteral("sizeBytes")].toInteger();
        QVERIFY(size > 0);
        // Only the size is falsified, by one byte. The digest still fits the served file, so the
        // size check is the one thing that can refuse it.
        answerLatestWith(published, {{QStringLiteral("sizeBytes"), size + 1}});
        QVERIFY(runTask(notifier_->check()).succeeded());
        QCOMPARE(notifier_->state().phase, UpdatePhase::available);

        install();

        QCOMPARE(notifier_->state().phase, UpdatePhase::failed);
        // The message must name the announced size. That tells this refusal apart from a checksum
        // mismatch, which would leave the phase failed as well.
        QVERIFY2(notifier_->state().errorOrEmpty().contains(
                     QStringLiteral("the update announced %1").arg(size + 1)),
                 qPrintable(notifier_->state().errorOrEmpty()));
        QCOMPARE(verifiedInstaller_, std::nullopt);
        QVERIFY(host_->runs.isEmpty());
        QVERIFY(!QFile::exists(
            QStringLiteral("%1/zemora-update-%2.exe").arg(preferredFolder()).arg(offeredBuild)));
    }

    // An installer offered from a server whose certificate does not hold is never fetched:
    // the card offers "Retry", nothing runs.
    void downloadFromASpoiledCertificateFails_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong host") << "wrong-host";
        QTest::newRow("expired") << "expired";
        QTest::newRow("self-signed") << "self-signed";
        QTest::newRow("untrusted authority") << "untrusted-authority";
    }

    void downloadFromASpoiledCertificateFails() {
        QFETCH(QString, fault);
        // A second backend carries the bad certificate. The check still goes to the good one, so
        // the offer arrives normally and only the download meets the fault.
        DevbackendProcess spoiled({}, DevbackendTls{fault});
        QVERIFY2(spoiled.startError().isEmpty(), qPrintable(spoiled.startError()));
        const QJsonObject published = publish({{QStringLiteral("content"), exitingWith(0)}});
        const QString apkPath = published[QStringLiteral("apkPath")].toString();
        // The published path is resolved against the other server's address, which makes it an
        // absolute URL that leads the download there.
        answerLatestWith(published, {{QStringLiteral("apkPath"),
                                      spoiled.baseUrl().resolved(QUrl(apkPath)).toString()}});
        QVERIFY(runTask(notifier_->check()).succeeded());
        QCOMPARE(notifier_->state().phase, UpdatePhase::available);

        install();

        QCOMPARE(notifier_->state().phase, UpdatePhase::failed);
        QVERIFY2(notifier_->state().errorOrEmpty().contains(QStringLiteral("SSL")),
                 qPrintable(notifier_->state().errorOrEmpty()));
        QCOMPARE(verifiedInstaller_, std::nullopt);
        QVERIFY(host_->runs.isEmpty());
        // One handshake shows that the holder really reached the bad server and did not try again
        // by itself after the refusal.
        QCOMPARE(runTask(spoiled.handshakesByAddress()).value, std::optional<int>(1));
    }

    void downloadOfUnknownSizeReportsNoProgress() {
        // A chunked answer carries no total length, so there is nothing to compute a share from.
        // The long filler line makes the file big enough to arrive in several pieces.
        QVERIFY(offer(QStringLiteral("#!/bin/sh\n# %1\nexit 0\n").arg(QString(200000, u'x')),
                      {{QStringLiteral("chunked"), true}}));

        install();

        QCOMPARE(host_->exitStatuses, QList<int>{0});
        for (const UpdateUiState& state : states_) {
            QCOMPARE(state.progress, 0.0);
            QCOMPARE(state.receivedBytes, qint64(0));
            QCOMPARE(state.totalBytes, qint64(0));
            QCOMPARE(state.bytesPerSecond, 0.0);
        }
        // Exactly three states means that no progress report was passed on, not even one with
        // zeros. The file is still verified and installed.
        QCOMPARE(states_.size(), 3);  // available, downloading, installing
    }

    void downloadReportsProgress() {
        // A sized download runs through: the last report is the whole file.
        const QString content =
            QStringLiteral("#!/bin/sh\n# %1\nexit 0\n").arg(QString(300000, u'x'));
        QVERIFY(offer(content));

        install();

        QList<UpdateUiState> downloading;
        for (const UpdateUiState& state : states_) {
            // Leaves out the first downloading state, which is announced before any bytes have
            // come in.
            if (state.phase == UpdatePhase::downloading && state.receivedBytes > 0) {
                downloading.append(state);
            }
        }
        QVERIFY(!downloading.isEmpty());
        // The content is plain ASCII, so its length in characters equals its length in bytes:
        // 300020 here. The final report must get through however soon it follows the one before.
        QCOMPARE(downloading.last().receivedBytes, qint64(content.size()));
        QCOMPARE(downloading.last().totalBytes, qint64(content.size()));
        QCOMPARE(downloading.last().progress, 1.0);
    }

    // The rows fix the throttle from both sides. With reports every 100 ms, those 100 and 200 ms
    // after the last one taken are dropped and the one after 300 ms passes, while a spacing of 250
    // ms lets every report through. The report at 1000 ms is taken only 100 ms after the one at
    // 900 because it completes the file.
    void progressIsThrottled_data() {
        QTest::addColumn<int>("interval");      // ms between reports
        QTest::addColumn<qint64>("total");      // 0 or less: not reported
        QTest::addColumn<QList<int>>("taken");  // the times of the reports taken

        // Reports at 0, 100, …, 1000 ms; the one at 1000 ms completes the download.
        QTest::newRow("100 ms apart") << 100 << qint64(10000) << QList<int>{0, 300, 600, 900, 1000};
        QTest::newRow("300 ms apart") << 300 << qint64(10000) << QList<int>{0, 300, 600, 900};
        QTest::newRow("250 ms apart") << 250 << qint64(10000) << QList<int>{0, 250, 500, 750, 1000};
        QTest::newRow("size not reported") << 100 << qint64(-1) << QList<int>{};
        QTest::newRow("size 0") << 100 << qint64(0) << QList<int>{};
    }

    void progressIsThrottled() {
        QFETCH(int, interval);
        QFETCH(qint64, total);
        QFETCH(QList<int>, taken);
        // The download is held back by the backend, so the holder stays in `downloading`
        // while the test plays the reports in virtual time.
        QVERIFY(offer(exitingWith(0)));
        holdNextDownload(milliseconds(300));
        // Moves the clock away from its starting point, so that a speed measured from the clock's
        // zero and not from the start of the download would come out wrong. At 600 ms it would be
        // about 1071 bytes per second in place of 10000.
        clock_->advance(milliseconds(5000));
        // The task starts running at once and goes on until its first real wait, so the phase is
        // already downloading when the call returns. The task object must be kept, because the
        // test awaits it at the end.
        QCoro::Task<> download = notifier_->downloadAndInstall();
        QCOMPARE(notifier_->state().phase, UpdatePhase::downloading);
        const milliseconds start = clock_->now();
        states_.clear();

        // Rows without a usable total still need growing byte counts, so that the missing total is
        // the only reason to ignore their reports.
        const qint64 size = total > 0 ? total : 10000;
        QList<int> seen;
        for (int at = 0; at <= 1000; at += interval) {
            // The clock is advanced by a difference, so the target time is turned into the
            // distance still to go. The first step is 0 ms.
            clock_->advance(start + milliseconds(at) - clock_->now());
            const qint64 received = size * at / 1000;
            const int before = int(states_.size());
            notifier_->onDownloadProgress(received, total);
            // The signal is delivered during the call, so an unchanged list means that this report
            // was dropped.
            if (states_.size() == before) {
                continue;
            }
            seen.append(at);
            const UpdateUiState& state = states_.last();
            QCOMPARE(state.phase, UpdatePhase::downloading);
            QCOMPARE(state.receivedBytes, received);
            QCOMPARE(state.totalBytes, total);
            // With a total of 10000, the report at 300 ms carries 3000 bytes, a progress of 0.3
            // and a speed of 0. At 600 ms it carries 6000 bytes and a speed of 6000 * 1000 / 600 =
            // 10000 bytes per second. At exactly 500 ms the speed is still 0.
            QCOMPARE(state.progress, double(received) / double(total));
            // No speed until the download has run more than 500 ms.
            QCOMPARE(state.bytesPerSecond, at > 500 ? double(received) * 1000.0 / at : 0.0);
        }
        QCOMPARE(seen, taken);
        if (taken.isEmpty()) {
            QCOMPARE(notifier_->state().progress, 0.0);
            QCOMPARE(notifier_->state().totalBytes, qint64(0));
        }

        // The holder goes while the download still runs; the download ends without it.
        notifier_.reset();
        // The waiting coroutine resumes after its holder has been destroyed. It must end without
        // an error and without reaching the installer, while the client and host it was started
        // with exist until cleanup().
        const auto outcome = runTask(std::move(download));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QVERIFY(host_->runs.isEmpty());
    }

    void dismiss_data() {
        QTest::addColumn<int>("minSupported");
        QTest::addColumn<bool>("hidden");
        // The default minimum of 1 is met by build 41, so that offer can be hidden. A minimum of
        // 42 makes it mandatory, and dismiss() must then leave the state untouched.
        QTest::newRow("optional offer") << 1 << true;
        QTest::newRow("mandatory offer") << 42 << false;
    }

    void dismiss() {
        QFETCH(int, minSupported);
        QFETCH(bool, hidden);
        QVERIFY(offer(exitingWith(0), {{QStringLiteral("minSupportedBuild"), minSupported}}));
        const UpdateUiState offered = notifier_->state();

        notifier_->dismiss();

        QCOMPARE(notifier_->state(), hidden ? UpdateUiState{} : offered);
    }

    void dismissKeepsTheVerifiedInstaller() {
        // Answering 1223 leaves a verified file in readyToInstall without running anything, which
        // is the starting point this test needs.
        host_->answer = 1223;
        QVERIFY(offer(exitingWith(0)));
        install();
        QCOMPARE(notifier_->state().phase, UpdatePhase::readyToInstall);
        const QString installer = *verifiedInstaller_;

        notifier_->dismiss();

        QCOMPARE(notifier_->state(), UpdateUiState{});
        QVERIFY(QFile::exists(installer));
        // Offered again later, it installs without a second download.
        host_->answer.reset();
        // Dismissal cleared the offer, so this check does ask the backend again. The holder then
        // recognises the file it kept for build 42 and goes straight to the installer.
        QVERIFY(runTask(notifier_->check()).succeeded());
        install();
        QCOMPARE(host_->exitStatuses, QList<int>{0});
        QCOMPARE(host_->runs.size(), 2);
        QCOMPARE(downloads(), 1);
    }

    void keptInstallerServesOnlyItsBuild() {
        host_->answer = 1223;
        QVERIFY(offer(exitingWith(0)));
        install();
        const QString older = *verifiedInstaller_;
        notifier_->dismiss();
        // Publishes build 43 with the same script, so the two installers differ in their build
        // number and not in their bytes. The kept file must be tied to the build, since its digest
        // would fit both.
        publish({{QStringLiteral("content"), exitingWith(0)}}, offeredBuild + 1);
        QVERIFY(runTask(notifier_->check()).succeeded());
        QCOMPARE(notifier_->state().info->buildNumber, offeredBuild + 1);

        install();

        QCOMPARE(host_->runs.size(), 2);
        QCOMPARE(
            host_->runs[1].program,
            QStringLiteral("%1/zemora-update-%2.exe").arg(preferredFolder()).arg(offeredBuild + 1));
        // The build number is part of the file name, so the new installer gets a path of its own
        // and the older one is not run under the new offer.
        QVERIFY(host_->runs[1].program != older);
        QCOMPARE(verifiedInstaller_, host_->runs[1].program);
    }

    void dismissedDownloadDoesNotInstall() {
        QVERIFY(offer(exitingWith(0)));
        QCoro::Task<> download = notifier_->downloadAndInstall();
        QCOMPARE(notifier_->state().phase, UpdatePhase::downloading);

        // The task is still waiting for the backend, since no events have been processed since it
        // started. Dismissal does not abort it: the file is fetched and verified, which the last
        // line confirms, but the installer is not started.
        notifier_->dismiss();
        const auto outcome = runTask(std::move(download));

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(notifier_->state(), UpdateUiState{});
        QVERIFY(host_->runs.isEmpty());
        QVERIFY(verifiedInstaller_.has_value());
    }

    void downloadDismissedAndOfferedAgainIsNotRepeated() {
        QVERIFY(offer(exitingWith(0)));
        holdNextDownload(milliseconds(1000));
        // The delay keeps this download open while the card is hidden, offered again and accepted
        // again for the same build.
        QCoro::Task<> first = notifier_->downloadAndInstall();
        notifier_->dismiss();
        QVERIFY(runTask(notifier_->check()).succeeded());
        QCOMPARE(notifier_->state().phase, UpdatePhase::available);

        install();

        // The second request to install returned while the first download was still running, so it
        // joined that one instead of starting another. The first task then carries the
        // installation through, which gives one request, one run and one exit.
        QCOMPARE(notifier_->state().phase, UpdatePhase::downloading);
        const auto outcome = runTask(std::move(first));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(downloads(), 1);
        QCOMPARE(host_->runs.size(), 1);
        QCOMPARE(host_->exitStatuses, QList<int>{0});
    }

    void downloadOfAnOlderOfferStaysQuiet() {
        QVERIFY(offer(exitingWith(0)));
        // The delay applies to the path of build 42 alone, so build 43 can be downloaded and
        // installed while the older file is still on its way.
        holdNextDownload(milliseconds(1000));
        QCoro::Task<> older = notifier_->downloadAndInstall();
        notifier_->dismiss();
        publish({{QStringLiteral("content"), exitingWith(0)}}, offeredBuild + 1);
        QVERIFY(runTask(notifier_->check()).succeeded());

        install();
        // Taken before the older task ends, so the comparison below shows that its late finish
        // changed nothing.
        const UpdateUiState installed = notifier_->state();
        const auto outcome = runTask(std::move(older));

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(installed.info->buildNumber, offeredBuild + 1);
        QCOMPARE(host_->runs.size(), 1);
        QCOMPARE(host_->exitStatuses, QList<int>{0});
        QCOMPARE(notifier_->state(), installed);
        // The path is still that of build 43, so the overtaken download did not announce its file.
        // That differs from a download that was merely dismissed, which still reports its
        // installer as verified.
        QCOMPARE(verifiedInstaller_, host_->runs[0].program);
    }

    void installerEndingAfterADismissalLeavesTheCardHidden_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("installer fails") << exitingWith(5);
        QTest::newRow("installer crashes") << QStringLiteral("#!/bin/sh\nkill -KILL $$\n");
    }

    void installerEndingAfterADismissalLeavesTheCardHidden() {
        QFETCH(QString, content);
        QVERIFY(offer(content));
        // The first run fails but leaves a verified file behind. The second call therefore skips
        // the download and is already in the installing phase when it returns.
        install();
        QVERIFY(verifiedInstaller_.has_value());
        // The kept installer runs again; the user hides the card while it runs.
        QCoro::Task<> again = notifier_->downloadAndInstall();
        QCOMPARE(notifier_->state().phase, UpdatePhase::installing);

        notifier_->dismiss();
        const auto outcome = runTask(std::move(again));

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(host_->runs.size(), 2);
        // Without the dismissal the exit code 5 would give readyToInstall and the crash would give
        // failed. Neither may bring back a card the user has hidden.
        QCOMPARE(notifier_->state(), UpdateUiState{});
    }

    void nothingToInstallWithoutAnOffer() {
        // Without an offer the call ends quietly: no error state, no request and no installer.
        install();

        QCOMPARE(notifier_->state(), UpdateUiState{});
        QCOMPARE(downloads(), 0);
        QVERIFY(host_->runs.isEmpty());
    }

    // A folder of the user's own is used even when its rights were too wide, as they are tightened
    // first. A link or a file in its place is neither followed nor replaced: the installer goes to
    // another folder.
    void privateFolder_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("preferredUsed");

        QTest::newRow("missing") << "nothing" << true;
        QTest::newRow("ours, open to all") << "mode 0777" << true;
        QTest::newRow("ours, readable by the group") << "mode 0750" << true;
        QTest::newRow("a link to another folder") << "symlink" << false;
        QTest::newRow("a dangling link") << "dangling symlink" << false;
        QTest::newRow("a file") << "file" << false;
    }

    void privateFolder() {
        QFETCH(QString, planted);
        QFETCH(bool, preferredUsed);
        const QString preferred = preferredFolder();
        const QString elsewhere = temp_->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (planted.startsWith(QStringLiteral("mode"))) {
            QVERIFY(QDir().mkpath(preferred));
            // In Qt's flags each hex digit holds the read, write and execute bits of one class:
            // owner, user, group and others. 0x7777 therefore opens the folder to everyone.
            const QFile::Permissions open = planted.endsWith(QStringLiteral("777"))
                                                ? QFile::Permissions(0x7777)
                                                : QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup;
            // Set explicitly after the folder is made, because the rights it gets at creation
            // depend on the umask of the process.
            QVERIFY(QFile::setPermissions(preferred, open));
        } else if (planted == QStringLiteral("symlink")) {
            // QFile::link takes the target first and the name of the new link second.
            QVERIFY(QFile::link(elsewhere, preferred));
        } else if (planted == QStringLiteral("dangling symlink")) {
            QVERIFY(QFile::link(temp_->filePath(QStringLiteral("gone")), preferred));
        } else if (planted == QStringLiteral("file")) {
            QFile file(preferred);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(offer(exitingWith(0)));

        install();

        QCOMPARE(host_->exitStatuses, QList<int>{0});
        const QFileInfo installer(*verifiedInstaller_);
        const QFileInfo folder(installer.absolutePath());
        QCOMPARE(folder.absoluteFilePath() == QFileInfo(preferred).absoluteFilePath(),
                 preferredUsed);
        QVERIFY(folder.isDir() && !folder.isSymLink());
        // Whichever folder was chosen, it lies directly in the temporary directory.
        QCOMPARE(folder.absolutePath(), QFileInfo(temp_->path()).absoluteFilePath());
        // Masks out the owner's and the user's own bits. Nothing may remain, which means that the
        // folders planted with 0777 and 0750 lost their rights for the group and others.
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser |
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                 QFile::Permissions{});
        // An empty target folder shows that nothing was written through the planted link.
        QCOMPARE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    }

    void providerMakesOneHolderAndTheVpnHolderOnlyToInstall() {
        // The providers download into the platform's temporary directory: this test's own.
        const QByteArray savedTemp = qgetenv("TMPDIR");
        // On Unix, Qt takes the temporary directory from this variable, so it must be set before
        // the providers are made.
        qputenv("TMPDIR", QFile::encodeName(temp_->path()));
        // The guard also runs when a check macro returns early, so a failure here does not leave
        // later tests with a folder that is gone. An empty saved value is restored by removing the
        // variable.
        const auto restoreTemp = qScopeGuard([&savedTemp] {
            if (savedTemp.isEmpty()) {
                qunsetenv("TMPDIR");
            } else {
                qputenv("TMPDIR", savedTemp);
            }
        });
        AppConfig config = AppConfig::builtIn();
        config.bffBaseUrl = backend_->baseUrl();
        // The providers hand the configuration's authorities to the client they build.
        config.extraTrustedCertificates = backend_->authorities();
        int enginesMade = 0;
        FakeVpnEngine* engine = nullptr;
        // The factory counts its calls, which shows when the engine is really made. Ownership
        // passes to the caller, and the plain pointer only serves to show that an engine was
        // handed over.
        Providers providers(
            *store_, *clock_, config,
            [&]() -> std::unique_ptr<VpnEngine> {
                ++enginesMade;
                auto made = std::make_unique<FakeVpnEngine>();
                engine = made.get();
                return made;
            },
            AppInfo{QStringLiteral("1.0.41"), QStringLiteral("41")});
        auto host = std::make_unique<RecordingInstallerHost>(*engine_);
        // The reference stays valid when the pointer is moved, because only ownership changes
        // hands. The host reads the fixture's engine and not the one from the factory, so its stop
        // counts say nothing in this test.
        RecordingInstallerHost& recorder = *host;
        // Must come before the first call of update(), which takes the host into use. The last
        // check of the test shows that a later attempt throws.
        providers.setInstallerHost(std::move(host));
        publish({{QStringLiteral("content"), exitingWith(0)}});

        UpdateNotifier& update = providers.update();
        QCOMPARE(&providers.update(), &update);
        QVERIFY(runTask(update.check()).succeeded());

        QCOMPARE(update.state().phase, UpdatePhase::available);
        // Making the update holder and checking for an update has not needed an engine. The count
        // rises to 1 only with the installation.
        QCOMPARE(enginesMade, 0);

        QSignalSpy verified(&update, &UpdateNotifier::installerVerified);
        QVERIFY(runTask(update.downloadAndInstall()).succeeded());

        QCOMPARE(enginesMade, 1);
        QVERIFY(engine != nullptr);
        QCOMPARE(recorder.exitStatuses, QList<int>{0});
        QCOMPARE(verified.size(), 1);
        QVERIFY(verified[0][0].toString().startsWith(temp_->path()));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, providers.setInstallerHost(nullptr));
    }

    // The one published property follows every state, as the views read it.
    void propertiesFollowTheState() {
        // Listens to the same signal as the fixture's own handler, so both must have counted the
        // same number of states.
        QSignalSpy changes(notifier_.get(), &UpdateNotifier::stateChanged);
        QVERIFY(offer(exitingWith(3)));

        install();

        QCOMPARE(notifier_->state().phase, UpdatePhase::readyToInstall);
        QCOMPARE(notifier_->state().errorOrEmpty(), QStringLiteral("installer_failed_3"));
        QCOMPARE(notifier_->state().version(), offeredVersion);
        QCOMPARE(changes.size(), states_.size());
        // A lower bound and not an exact count, because the sized download may add progress
        // reports between these four.
        QVERIFY(changes.size() >= 4);  // available, downloading, installing, readyToInstall
        // Reads the value by name through Qt's property system, as a view would, and expects the
        // same state that the direct getter returns.
        const auto published = notifier_->property("state").value<UpdateUiState>();
        QCOMPARE(published, notifier_->state());
    }
};

// Runs the tests with a QCoreApplication, which provides the event loop the tasks need but no
// display. The include after it is required because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(UpdateNotifierTest)
#include "tst_update_notifier.moc"
