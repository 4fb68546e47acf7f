#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/desktop_notifications.h"
#include "app/tray_menu_content.h"
#include "state/background_work.h"
#include "state/update_ui_state.h"
#include "state/vpn_ui_state.h"

class ActiveLocalizations;
class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QQuickWindow;
class SessionNotifier;
class UpdateNotifier;
class VpnNotifier;

// The app as a citizen of the desktop, beside its window: a tray icon that shows the tunnel's
// stage and offers Connect/Disconnect, Show window and Quit; what closing the window does
// (WindowCloseRule); and notifications of what changed while the user was not looking
// (DesktopNotice); and the window's keyboard shortcuts of a desktop program: Ctrl+Q quits (the
// tunnel down first, as Quit), Ctrl+W closes the window (as its close button), F5 reloads the
// account status. Needs a QApplication: the tray icon and its menu are QtWidgets.
class DesktopIntegration : public QObject {
    Q_OBJECT

public:
    // Ends the app; QCoreApplication::quit in the app.
    using Quit = std::function<void()>;

    // Shows a tray icon when the desktop has a tray (QSystemTrayIcon::isSystemTrayAvailable).
    // From here on closing `window` goes through WindowCloseRule; the app should not also
    // quit on its last window closed.
    DesktopIntegration(VpnNotifier& vpn, SessionNotifier& session, UpdateNotifier& update,
                       ActiveLocalizations& l10n, QQuickWindow& window, Quit endApp,
                       QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // The tray icon is on the desktop.
    bool trayShown() const;
    // What the tray shows now.
    const TrayMenuContent& trayContent() const { return content_; }

    // Shows the window (also when it was hidden to the tray or minimised), brings it to the
    // front and gives it the focus: the tray's Show window, a click on the icon, a later start.
    void showWindow();
    // The tray's Quit (and Ctrl+Q, and closing the window without a tray): brings the tunnel
    // down first, then quits.
    void quit();
    // Ends once the work this object keeps (a quit waiting for the tunnel) has ended.
    QCoro::Task<> settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How often, and how far apart, the window asks for the focus when it comes forward.
    static constexpr int focusAttempts = 4;
    static constexpr std::chrono::milliseconds focusRetryDelay{150};

    void buildTray();
    // True when the key was one of the window's shortcuts, and its action has run.
    bool shortcutPressed(const QKeyEvent& key);
    void askForFocus(int attemptsLeft);
    void refreshTray();
    void toggleConnection();
    void vpnChanged(const VpnUiState& state);
    void updateChanged(const UpdateUiState& state);
    void notify(const std::optional<DesktopNotice>& notice);
    bool windowFocused() const;
    bool closeRequested();
    QCoro::Task<> _quitAfterDisconnect();

    VpnNotifier& vpn_;
    SessionNotifier& session_;
    UpdateNotifier& update_;
    ActiveLocalizations& l10n_;
    QPointer<QQuickWindow> window_;
    Quit quit_;

    VpnUiState lastVpn_;
    UpdateUiState lastUpdate_;
    TrayMenuContent content_;
    // The menu first: the tray icon refers to it and goes before it.
    std::unique_ptr<QMenu> menu_;
    QAction* statusAction_ = nullptr;
    QAction* toggleAction_ = nullptr;
    QAction* showAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<DesktopNotifications> notifications_;
    // The tray icon was given its first content and shown.
    bool trayStarted_ = false;
    bool toldKeptInTray_ = false;
    bool quitting_ = false;
    BackgroundWork background_;
};
