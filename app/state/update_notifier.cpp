#include "state/update_notifier.h"

#include <QFile>
#include <QPointer>
#include <array>
#include <exception>
#include <filesystem>

#include "api/bff_client.h"
#include "core/clock.h"
#include "core/failure_text.h"
#include "state/installer_file_pin.h"
#include "state/installer_folder.h"
#include "state/installer_host.h"
#include "state/sha256_digest.h"
#include "state/vpn_notifier.h"

namespace {

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.generic_u16string());
}

// The installer's file: "zemora-update-<build>.exe" in the private download folder.
QString destinationFor(const QString& temporaryDirectory, int buildNumber) {
    const QString folder = fromPath(installerFolder(toPath(temporaryDirectory)));
    return folder + QStringLiteral("/zemora-update-") + QString::number(buildNumber) +
           QStringLiteral(".exe");
}

// The SHA-256 digest of what `pin` holds, read as a stream, in lower-case hexadecimal.
QString sha256Hex(InstallerFilePin& pin) {
    Sha256Digest digest;
    std::array<char, 256 * 1024> buffer{};
    while (const std::size_t count = pin.read(buffer)) {
        digest.add(std::span<const char>(buffer.data(), count));
    }
    return QString::fromStdString(digest.hex());
}

}  // namespace

UpdateNotifier::UpdateNotifier(BffClient& client, QString appBuildNumber, Clock& clock,
                               InstallerHost& host, VpnAccess vpn, QString temporaryDirectory,
                               QObject* parent)
    : QObject(parent),
      client_(client),
      appBuildNumber_(std::move(appBuildNumber)),
      clock_(clock),
      host_(host),
      vpn_(std::move(vpn)),
      temporaryDirectory_(std::move(temporaryDirectory)) {}

UpdateNotifier::~UpdateNotifier() = default;

QStringList UpdateNotifier::installerArguments() {
    return {QStringLiteral("/SILENT"), QStringLiteral("/NORESTART"), QStringLiteral("/RELAUNCH=1")};
}

QString UpdateNotifier::updatePlatform() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

int UpdateNotifier::_runningBuild() const {
    bool isNumber = false;
    const int build = appBuildNumber_.toInt(&isNumber);
    return isNumber ? build : 0;
}

QCoro::Task<> UpdateNotifier::check() {
    if (state_.phase != UpdatePhase::none) {
        co_return;
    }
    const QPointer<UpdateNotifier> self(this);
    std::optional<AppUpdateInfo> update;
    try {
        update = co_await client_.latestAppUpdate(updatePlatform(), std::nullopt,
                                                  QStringLiteral("x86_64"));
    } catch (...) {
        // A failed check is silent: there is simply nothing to offer.
        co_return;
    }
    if (!self || !update) {
        co_return;
    }
    _offer(*update);
}

void UpdateNotifier::_offer(const AppUpdateInfo& info) {
    // Another check may have made an offer, and the user taken it, while this one waited.
    if (state_.phase != UpdatePhase::none) {
        return;
    }
    const int running = _runningBuild();
    if (running >= info.buildNumber) {
        return;
    }
    _setState(UpdateUiState::offer(info, running < info.minSupportedBuild));
}

QCoro::Task<> UpdateNotifier::downloadAndInstall() {
    if (!state_.info || state_.phase == UpdatePhase::downloading ||
        state_.phase == UpdatePhase::installing) {
        co_return;
    }
    // A kept installer serves only the build it was downloaded for: after a dismissal a later
    // check may offer a newer one.
    if (verifiedInstaller_ && verifiedFor_ == state_.info) {
        co_await _install();
        co_return;
    }
    // Dismissed while downloading and offered again: the download under way carries on and
    // installs when it ends, rather than a second one writing the same file.
    if (downloadingFor_ && downloadingFor_ == state_.info) {
        _rejoinDownload();
        co_return;
    }
    const QPointer<UpdateNotifier> self(this);
    _startDownload();
    const std::uint64_t generation = downloadGeneration_;
    const AppUpdateInfo info = *state_.info;

    std::exception_ptr failure;
    QString path;
    try {
        path = destinationFor(temporaryDirectory_, info.buildNumber);
        co_await client_.downloadAppUpdate(info.apkPath, path, _progressReceiver(generation),
                                           info.sizeBytes);
    } catch (...) {
        failure = std::current_exception();
    }
    // A download of an older offer, left behind by a dismissal: the newer one is what counts.
    if (!self || generation != downloadGeneration_) {
        co_return;
    }
    downloadingFor_.reset();
    bool verified = false;
    if (!failure) {
        try {
            verified = _verify(path, info);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Dismissed while downloading: the user does not want the installer run now. A verified
    // file is kept for a later "Install".
    if (state_.phase != UpdatePhase::downloading) {
        co_return;
    }
    if (failure) {
        _fail(failureText(failure));
        co_return;
    }
    if (!verified) {
        _fail(QStringLiteral("checksum_mismatch"));
        co_return;
    }
    co_await _install();
}

void UpdateNotifier::_rejoinDownload() {
    _change({.phase = UpdatePhase::downloading, .clearError = true});
}

void UpdateNotifier::_startDownload() {
    _change({.phase = UpdatePhase::downloading,
             .progress = 0,
             .receivedBytes = 0,
             .totalBytes = 0,
             .bytesPerSecond = 0,
             .clearError = true});
    ++downloadGeneration_;
    downloadingFor_ = state_.info;
    downloadStart_ = clock_.now();
    lastProgressReport_.reset();
    // An installer kept for another offer is of no more use, and its pin would keep the
    // download from replacing a file of the same name.
    verifiedPin_.reset();
    verifiedInstaller_.reset();
    verifiedFor_.reset();
}

std::function<void(qint64, qint64)> UpdateNotifier::_progressReceiver(std::uint64_t generation) {
    // The download outlives a holder that goes while it runs, and a download that was left
    // behind by a dismissal and a newer one reports nothing.
    return [self = QPointer<UpdateNotifier>(this), generation](qint64 received, qint64 total) {
        if (self && generation == self->downloadGeneration_) {
            self->onDownloadProgress(received, total);
        }
    };
}

void UpdateNotifier::_startInstalling() {
    _change({.phase = UpdatePhase::installing, .clearError = true});
}

bool UpdateNotifier::_verify(const QString& path, const AppUpdateInfo& expected) {
    // Pinned before the digest is computed and kept until the holder ends: the file cannot
    // change between the check and any run of it.
    auto pin = std::make_unique<InstallerFilePin>(toPath(path));
    if (sha256Hex(*pin).compare(expected.sha256, Qt::CaseInsensitive) != 0) {
        pin.reset();
        // Not kept, so the next attempt downloads again; a file that cannot be removed is
        // overwritten then.
        QFile::remove(path);
        return false;
    }
    pin->makeExecutableForOwner();
    verifiedPin_ = std::move(pin);
    verifiedInstaller_ = path;
    verifiedFor_ = expected;
    emit installerVerified(path);
    return true;
}

void UpdateNotifier::onDownloadProgress(qint64 received, qint64 total) {
    if (total <= 0 || state_.phase != UpdatePhase::downloading) {
        return;
    }
    const std::chrono::milliseconds now = clock_.now();
    if (received < total && lastProgressReport_ && now - *lastProgressReport_ < progressInterval) {
        return;
    }
    lastProgressReport_ = now;
    const std::chrono::milliseconds elapsed = now - downloadStart_;
    const double speed =
        elapsed > speedWarmUp ? double(received) * 1000.0 / double(elapsed.count()) : 0.0;
    _change({.progress = double(received) / double(total),
             .receivedBytes = received,
             .totalBytes = total,
             .bytesPerSecond = speed});
}

QCoro::Task<> UpdateNotifier::_install() {
    const QPointer<UpdateNotifier> self(this);
    _startInstalling();
    const QString program = *verifiedInstaller_;

    std::exception_ptr failure;
    int exitCode = 0;
    try {
        // The tunnel goes down before the installer replaces the app.
        co_await vpn_().disconnect();
        if (!self) {
            co_return;
        }
        exitCode = co_await host_.runInstaller(program, installerArguments());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        // Dismissed while the installer ran: the card stays hidden.
        if (state_.phase == UpdatePhase::installing) {
            _fail(failureText(failure));
        }
        co_return;
    }
    _installerExited(exitCode);
}

void UpdateNotifier::_installerExited(int exitCode) {
    if (exitCode == 0) {
        // The installer has replaced the app and starts the new one.
        host_.exitApp(0);
        return;
    }
    // Dismissed while the installer ran: the card stays hidden; "Install" on a later offer
    // runs the kept installer again.
    if (state_.phase != UpdatePhase::installing) {
        return;
    }
    if (exitCode == elevationDeclined) {
        _change({.phase = UpdatePhase::readyToInstall});
        return;
    }
    _change({.phase = UpdatePhase::readyToInstall,
             .error = QStringLiteral("installer_failed_") + QString::number(exitCode)});
}

void UpdateNotifier::dismiss() {
    if (state_.mandatory) {
        return;
    }
    _setState(UpdateUiState{});
}

void UpdateNotifier::checkInBackground() {
    background_.own(check());
}

void UpdateNotifier::downloadAndInstallInBackground() {
    background_.own(downloadAndInstall());
}

QCoro::Task<> UpdateNotifier::settled() {
    return background_.settled();
}

void UpdateNotifier::_setState(const UpdateUiState& state) {
    replaceState(state_, state, [this] { emit stateChanged(state_); });
}

void UpdateNotifier::_change(const UpdateUiStateChange& change) {
    _setState(state_.copyWith(change));
}

void UpdateNotifier::_fail(const QString& error) {
    _change({.phase = UpdatePhase::failed, .error = error});
}
