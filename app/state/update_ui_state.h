#pragma once

#include <QtQml/qqmlregistration.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "api/service_models.h"

// Where the app's update stands.
namespace UpdatePhaseType {
Q_NAMESPACE
QML_ELEMENT
enum class UpdatePhase {
    // Nothing to offer; the card is hidden.
    none,
    // A newer build is offered.
    available,
    downloading,
    // A verified installer is on disk, but its last run was declined or failed.
    readyToInstall,
    // The tunnel is being stopped and the installer runs.
    installing,
    // The download, the digest check or the start of the installer failed.
    failed,
};
Q_ENUM_NS(UpdatePhase)
}  // namespace UpdatePhaseType
using UpdatePhaseType::UpdatePhase;

// The phase's name as written in code ("readyToInstall"), for logs and test messages.
QString updatePhaseName(UpdatePhase phase);

// What copyWith changes; a field left empty keeps its value. `clearError` sets `error` to
// none and wins over an error given with it.
struct UpdateUiStateChange {
    std::optional<UpdatePhase> phase = std::nullopt;
    std::optional<double> progress = std::nullopt;
    std::optional<qint64> receivedBytes = std::nullopt;
    std::optional<qint64> totalBytes = std::nullopt;
    std::optional<double> bytesPerSecond = std::nullopt;
    std::optional<QString> error = std::nullopt;
    bool clearError = false;
};

// The update as the card sees it; replaced whole on every change.
struct UpdateUiState {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(UpdatePhaseType::UpdatePhase phase MEMBER phase)
    // The offered version's name; empty without an offer.
    Q_PROPERTY(QString version READ version)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(qint64 receivedBytes MEMBER receivedBytes)
    Q_PROPERTY(qint64 totalBytes MEMBER totalBytes)
    Q_PROPERTY(double bytesPerSecond MEMBER bytesPerSecond)
    Q_PROPERTY(bool mandatory MEMBER mandatory)
    Q_PROPERTY(bool hasError READ hasError)
    // Empty when there is none.
    Q_PROPERTY(QString error READ errorOrEmpty)

public:
    UpdatePhase phase = UpdatePhase::none;
    // The offered build.
    std::optional<AppUpdateInfo> info = std::nullopt;
    // Downloaded fraction, 0 to 1.
    double progress = 0;
    qint64 receivedBytes = 0;
    // 0 or less: the size was not reported.
    qint64 totalBytes = 0;
    // Average since the download began; 0 while none has been computed.
    double bytesPerSecond = 0;
    // The running build is below the offer's minSupportedBuild: the offer cannot be dismissed.
    bool mandatory = false;
    // "checksum_mismatch", "installer_failed_<code>", or the text of a failure.
    std::optional<QString> error = std::nullopt;

    QString version() const { return info ? info->version : QString(); }
    bool hasError() const { return error.has_value(); }
    QString errorOrEmpty() const { return error.value_or(QString()); }

    // A fresh offer of `info`: phase `available`, nothing downloaded. `info` and `mandatory`
    // are set only here; copyWith keeps them.
    static UpdateUiState offer(const AppUpdateInfo& info, bool mandatory);

    UpdateUiState copyWith(const UpdateUiStateChange& change) const;
    friend bool operator==(const UpdateUiState&, const UpdateUiState&) = default;
};
Q_DECLARE_METATYPE(UpdateUiState)
