#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "api/account_models.h"
#include "api/service_models.h"
#include "state/background_work.h"
#include "state/session_state.h"

class BffClient;
class VpnNotifier;

// The holder of the user's session: the start-up check of the stored identity, the account
// status, and every account action of the screens, each turned into a new SessionState.
// It also keeps this installation registered as a device of the account.
//
// Work it starts on its own (the start-up check, the device registration, the operations
// started from QML) is kept by the holder and swallows its failures; the operations the
// screens await pass theirs on unchanged. Destroying the holder while such work is under
// way is safe: the work stops at its next step without touching the holder.
class SessionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's providers")
    Q_PROPERTY(SessionState state READ state NOTIFY stateChanged)

public:
    // Reaches the VPN holder only when it is needed (signing out, deleting the account), so
    // that a session does not build the VPN side of the app by itself.
    using VpnAccess = std::function<VpnNotifier&()>;

    // Publishes the start record and starts the start-up check without waiting for it.
    SessionNotifier(BffClient& client, VpnAccess vpn, QObject* parent = nullptr);
    ~SessionNotifier() override;

    const SessionState& state() const { return state_; }

    // Back to the start record, then the whole start-up check again.
    QCoro::Task<> retryBootstrap();
    // Reloads the account status; never fails.
    QCoro::Task<> refresh();
    QCoro::Task<AccountCreated> createAccount();
    QCoro::Task<> loginWithNumber(QString number);
    QCoro::Task<OtpStart> recoveryStart(QString email);
    // Signs in with the number the mailed code yields, and answers that number.
    QCoro::Task<QString> recoverAndLogin(QString code, QString requestId);
    QCoro::Task<OtpStart> linkEmailStart(QString email);
    QCoro::Task<> linkEmailVerify(QString code, QString requestId);
    QCoro::Task<> unlinkEmail();
    // Both bring the tunnel down first.
    QCoro::Task<> deleteAccount();
    QCoro::Task<> signOut();
    QCoro::Task<FreePlanStart> startFreePlan();
    QCoro::Task<RedeemOutcome> redeem(QString code);

    // For the splash screen's retry button and the app's return to the foreground: the
    // same as retryBootstrap() and refresh(), kept by the holder instead of awaited.
    Q_INVOKABLE void retryBootstrapInBackground();
    Q_INVOKABLE void refreshInBackground();

    // Ends once the work the holder started by itself so far has ended, including work
    // that work started (a registration after the start-up check).
    QCoro::Task<> settled();

signals:
    void stateChanged(const SessionState& state);

private:
    QCoro::Task<> _bootstrap();
    QCoro::Task<bool> _renewWithStoredNumber();
    // Returns at once; a registration, when one is due, runs in the background.
    void _ensureDeviceRegistered(bool afterLogin = false);
    QCoro::Task<> _registerDevice();

    // Kept out of the coroutines: GCC 12 destroys the members of an aggregate initialised
    // inside a coroutine body twice.
    void setState(const SessionState& state);
    void publishSignedIn(const std::optional<Me>& me, const std::optional<QString>& number);
    // Replaces `me` and clears the storage error; a status the backend gave for the stored
    // token (`confirmsSession`) also marks the session as held.
    void publishMe(const Me& me, bool confirmsSession);
    void publishStorageError(const QString& text);

    BffClient& client_;
    VpnAccess vpn_;
    SessionState state_ = SessionState::start();
    bool registering_ = false;
    BackgroundWork background_;
};
