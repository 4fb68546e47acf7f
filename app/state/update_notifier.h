#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "state/background_work.h"
#include "state/update_ui_state.h"

class BffClient;
class Clock;
class InstallerFilePin;
class InstallerHost;
class VpnNotifier;

// The holder of the app's updates. `check` asks the backend for the latest build of this
// platform and offers it when it is newer than the running one; `downloadAndInstall`
// downloads the installer, checks its SHA-256 digest, brings the tunnel down and runs the
// installer silently; a successful run ends the app, and the installer starts the new one.
//
// Nothing fails towards the caller: a failed check changes nothing, a failed download,
// digest check or installer start ends in phase `failed` with the reason in `error`.
//
// The installer that passed the digest check stays open (InstallerFilePin) for the life of
// the holder, so that the file that runs, now or on a later "Install", is the file that was
// checked.
class UpdateNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's providers")
    Q_PROPERTY(UpdateUiState state READ state NOTIFY stateChanged)

public:
    // The least time between two progress reports taken; the last report is always taken.
    static constexpr std::chrono::milliseconds progressInterval{250};
    // No speed is computed before the download has run this long.
    static constexpr std::chrono::milliseconds speedWarmUp{500};
    // The installer's exit code when the user declined its elevation prompt.
    static constexpr int elevationDeclined = 1223;

    using VpnAccess = std::function<VpnNotifier&()>;

    // `appBuildNumber` is the running build as the platform reports it (a text; one that is
    // not a number counts as 0). `vpn` is asked for the VPN holder only when an installer is
    // about to run. Installers are downloaded into installerFolder(`temporaryDirectory`).
    UpdateNotifier(BffClient& client, QString appBuildNumber, Clock& clock, InstallerHost& host,
                   VpnAccess vpn, QString temporaryDirectory, QObject* parent = nullptr);
    ~UpdateNotifier() override;

    const UpdateUiState& state() const { return state_; }

    // Offers the latest build when it is newer than this one; only while nothing is offered.
    QCoro::Task<> check();
    // Downloads, verifies and runs the offered installer, or runs the verified one again.
    QCoro::Task<> downloadAndInstall();
    // Hides an offer that is not mandatory; a verified installer stays.
    Q_INVOKABLE void dismiss();

    // For the views: the same, kept by the holder instead of awaited. Every step checks that
    // the holder still exists after each wait, so the holder may go while they run.
    Q_INVOKABLE void checkInBackground();
    Q_INVOKABLE void downloadAndInstallInBackground();
    // Ends once the work the holder keeps has ended.
    QCoro::Task<> settled();

    // The download's progress: bytes received so far and the expected total (0 or less when
    // the size was not reported).
    void onDownloadProgress(qint64 received, qint64 total);

    // The installer's command line: silent, no restart, start the app again afterwards.
    static QStringList installerArguments();
    // The platform asked for in `check`.
    static QString updatePlatform();

signals:
    void stateChanged(const UpdateUiState& state);
    // A downloaded installer passed the digest check and is held unchanged at `path`.
    void installerVerified(const QString& path);

private:
    QCoro::Task<> _install();
    // Runs the digest check on the downloaded file of `expected`; true when it matches, and
    // the file is then kept as the verified installer. Throws when the file cannot be read.
    bool _verify(const QString& path, const AppUpdateInfo& expected);
    int _runningBuild() const;
    // Kept out of the coroutines: GCC 12 destroys the members of an aggregate initialised
    // inside a coroutine body twice.
    void _offer(const AppUpdateInfo& info);
    void _startDownload();
    void _rejoinDownload();
    void _startInstalling();
    std::function<void(qint64, qint64)> _progressReceiver(std::uint64_t generation);
    void _setState(const UpdateUiState& state);
    void _change(const UpdateUiStateChange& change);
    void _fail(const QString& error);
    void _installerExited(int exitCode);

    BffClient& client_;
    QString appBuildNumber_;
    Clock& clock_;
    InstallerHost& host_;
    VpnAccess vpn_;
    QString temporaryDirectory_;
    UpdateUiState state_;
    std::optional<QString> verifiedInstaller_;
    // The offer the verified installer was downloaded for.
    std::optional<AppUpdateInfo> verifiedFor_;
    // Holds the verified installer unchanged until the holder ends.
    std::unique_ptr<InstallerFilePin> verifiedPin_;
    // Counts the downloads begun; a download whose number is no longer the latest was left
    // behind by a dismissal and a newer one.
    std::uint64_t downloadGeneration_ = 0;
    // The offer whose download is under way; none when no download runs.
    std::optional<AppUpdateInfo> downloadingFor_;
    std::chrono::milliseconds downloadStart_{0};
    // None until a report is taken, so that the first report always passes.
    std::optional<std::chrono::milliseconds> lastProgressReport_;
    BackgroundWork background_;
};
