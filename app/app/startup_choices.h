#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include "state/background_work.h"

class LoginItem;
class SecureStore;
class SessionNotifier;
class VpnNotifier;

// The two choices of how the app starts with the session, kept in the secure store like the
// user's other choices: "Launch at login" (the desktop starts the app at log-in, through the
// platform's LoginItem) and "Connect when the app starts" (once the session is signed in and
// may connect, and no tunnel was found running, the app connects as the button would).
class StartupChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's entry point")
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY changed)
    Q_PROPERTY(bool connectAtStart READ connectAtStart NOTIFY changed)

public:
    static inline const QString launchAtLoginKey = QStringLiteral("launch_at_login");
    static inline const QString connectAtStartKey = QStringLiteral("connect_at_start");

    // Starts reading the stored choices; the login entry is made to follow the stored one.
    StartupChoices(SecureStore& store, LoginItem& loginItem, QObject* parent = nullptr);

    bool launchAtLogin() const { return launchAtLogin_; }
    bool connectAtStart() const { return connectAtStart_; }
    bool restored() const { return restored_; }

    Q_INVOKABLE void setLaunchAtLogin(bool enabled);
    Q_INVOKABLE void setConnectAtStart(bool enabled);

    // Connects once in this run, when the choice is on, the choices are read, the session is
    // signed in and may connect, and the VPN holder has started up disconnected.
    void connectWhenReady(SessionNotifier& session, VpnNotifier& vpn);

    QCoro::Task<> settled() { return background_.settled(); }

signals:
    void changed();
    void restoredChanged();

private:
    QCoro::Task<> _restore();
    QCoro::Task<> _store(QString key, bool value);
    void _connectIfReady();

    SecureStore& store_;
    LoginItem& loginItem_;
    bool launchAtLogin_ = false;
    bool connectAtStart_ = false;
    bool restored_ = false;
    QPointer<SessionNotifier> session_;
    QPointer<VpnNotifier> vpn_;
    bool connectDone_ = false;
    BackgroundWork background_;
};
