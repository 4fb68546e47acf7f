#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <exception>
#include <optional>

#include "api/service_models.h"
#include "state/background_work.h"
#include "state/vpn_ui_state.h"

class BffClient;
class SecureStore;
class VpnEngine;
struct VpnStatus;

// The holder of the tunnel's state for the screens. It fetches a tunnel configuration from
// the backend, hands it to the engine, and from then on follows the engine's events. The
// server choice and the ad-blocking flag survive restarts in the secure store.
//
// No operation fails towards its caller: every failure ends in stage `error` with a code or
// a message in `error`.
class VpnNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's providers")
    Q_PROPERTY(VpnUiState state READ state NOTIFY stateChanged)
    // The stored choices are read and the service was asked for a running tunnel.
    Q_PROPERTY(bool startedUp READ startedUp NOTIFY startedUpChanged)

public:
    static inline const QString selectedServerKey = QStringLiteral("selected_server");
    static inline const QString adblockEnabledKey = QStringLiteral("adblock_enabled");

    // Starts restoring the stored choices without waiting for them, and then looks for a
    // tunnel that the service runs already, which the holder takes over (see _adopt).
    VpnNotifier(VpnEngine& engine, BffClient& client, SecureStore& store,
                QObject* parent = nullptr);

    const VpnUiState& state() const { return state_; }
    bool startedUp() const { return startedUp_; }

    QCoro::Task<> connect();
    QCoro::Task<> disconnect();
    // The choice applies to the next connection; none means the backend chooses.
    QCoro::Task<> selectServer(std::optional<ServerInfo> server);
    QCoro::Task<> setAdblock(bool enabled);

    // For the views: the same, kept by the holder instead of awaited.
    Q_INVOKABLE void connectInBackground();
    Q_INVOKABLE void disconnectInBackground();
    Q_INVOKABLE void selectServerInBackground(const ServerInfo& server);
    Q_INVOKABLE void selectAutomaticInBackground();
    Q_INVOKABLE void setAdblockInBackground(bool enabled);

    // Ends once the work the holder keeps has ended.
    QCoro::Task<> settled();

    // The stored form of a server: compact JSON with "id", "country", "city", "protocols".
    static QString storedServer(const ServerInfo& server);
    // The `error` value for a failure of connect or disconnect.
    static QString errorCode(std::exception_ptr failure);

signals:
    void stateChanged(const VpnUiState& state);
    void startedUpChanged();

private:
    QCoro::Task<> _restoreSelection();
    QCoro::Task<> _startUp();
    // A tunnel left running by an earlier run of the app (one that ended without bringing
    // it down) is verified and shown as it is, instead of the app claiming "Disconnected"
    // while the service still runs it.
    QCoro::Task<> _adopt();
    void _onStatus(const VpnStatus& status);
    // The location asked for: the chosen server's id, none for the backend's choice. Kept
    // out of the coroutines: GCC 12 mishandles a conditional built inside a co_await.
    std::optional<QString> _chosenLocation() const;
    // Kept out of the coroutines: GCC 12 destroys the members of an aggregate initialised
    // inside a coroutine body twice.
    void _setState(const VpnUiState& state);
    void _change(const VpnUiStateChange& change);
    void _setStage(VpnStage stage);
    // The location asked for now is the one the tunnel will use.
    void _tunnelOnChosenServer();
    void _fail(std::exception_ptr failure);
    void _restored(std::optional<QString> adblock, std::optional<QString> server,
                   bool& serverInvalid);

    VpnEngine& engine_;
    BffClient& client_;
    SecureStore& store_;
    VpnUiState state_;
    bool startedUp_ = false;
    BackgroundWork background_;
};
