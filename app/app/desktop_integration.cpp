#include "app/desktop_integration.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QQuickWindow>
#include <QTimer>

#include "app/tray_icon_image.h"
#include "app/window_close_rule.h"
#include "core/theme.h"
#include "l10n/active_localizations.h"
#include "screens/connect_tap.h"
#include "screens/home_content.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"

DesktopIntegration::DesktopIntegration(VpnNotifier& vpn, SessionNotifier& session,
                                       UpdateNotifier& update, ActiveLocalizations& l10n,
                                       QQuickWindow& window, Quit endApp, QObject* parent)
    : QObject(parent),
      vpn_(vpn),
      session_(session),
      update_(update),
      l10n_(l10n),
      window_(&window),
      quit_(std::move(endApp)),
      lastVpn_(vpn.state()),
      lastUpdate_(update.state()) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        buildTray();
    }
    notifications_ = DesktopNotifications::forPlatform(tray_.get());
    window.installEventFilter(this);

    connect(&vpn_, &VpnNotifier::stateChanged, this, &DesktopIntegration::vpnChanged);
    connect(&update_, &UpdateNotifier::stateChanged, this, &DesktopIntegration::updateChanged);
    connect(&session_, &SessionNotifier::stateChanged, this, &DesktopIntegration::refreshTray);
    connect(&l10n_, &ActiveLocalizations::textsChanged, this, &DesktopIntegration::refreshTray);
    refreshTray();
}

DesktopIntegration::~DesktopIntegration() {
    if (window_) {
        window_->removeEventFilter(this);
    }
}

void DesktopIntegration::buildTray() {
    menu_ = std::make_unique<QMenu>();
    statusAction_ = menu_->addAction(QString());
    // The stage's name is a line to read, not a choice.
    statusAction_->setEnabled(false);
    menu_->addSeparator();
    toggleAction_ = menu_->addAction(QString());
    connect(toggleAction_, &QAction::triggered, this, &DesktopIntegration::toggleConnection);
    showAction_ = menu_->addAction(QString());
    connect(showAction_, &QAction::triggered, this, &DesktopIntegration::showWindow);
    menu_->addSeparator();
    quitAction_ = menu_->addAction(QString());
    connect(quitAction_, &QAction::triggered, this, &DesktopIntegration::quit);

    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(menu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A click on the icon opens the window; the context click opens the menu by
                // itself.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    showWindow();
                }
            });
}

bool DesktopIntegration::trayShown() const {
    return tray_ && tray_->isVisible();
}

void DesktopIntegration::refreshTray() {
    const SessionState& session = session_.state();
    const bool mayConnect = session.authenticated && homeEntitled(session);
    TrayMenuContent content = TrayMenuContent::of(vpn_.state().stage, mayConnect, *l10n_.texts());
    if (quitting_) {
        content.toggleEnabled = false;
    }
    if (content == content_ && trayStarted_) {
        return;
    }
    const bool tintChanged = !trayStarted_ || content.tint != content_.tint;
    content_ = content;
    if (!tray_) {
        return;
    }
    if (tintChanged) {
        tray_->setIcon(
            TrayIconImage::of(ColorRoles::colorOf(content_.tint, ZemoraTheme::darkScheme())));
    }
    tray_->setToolTip(content_.toolTip);
    statusAction_->setText(content_.status);
    toggleAction_->setText(content_.toggle);
    toggleAction_->setEnabled(content_.toggleEnabled);
    showAction_->setText(content_.showWindow);
    quitAction_->setText(content_.quit);
    quitAction_->setEnabled(!quitting_);
    if (!trayStarted_) {
        trayStarted_ = true;
        tray_->show();
    }
}

void DesktopIntegration::toggleConnection() {
    // The menu may have been opened before the stage moved on: what the menu offers now
    // decides (nothing while busy), then the connect button's own rule for the stage.
    if (!content_.toggleEnabled) {
        return;
    }
    ConnectTap::run(vpn_.state().stage, vpn_, &session_);
}

void DesktopIntegration::showWindow() {
    if (!window_) {
        return;
    }
    if (window_->visibility() == QWindow::Minimized) {
        window_->showNormal();
    } else {
        window_->show();
    }
    window_->raise();
    askForFocus(focusAttempts);
}

void DesktopIntegration::askForFocus(int attemptsLeft) {
    if (!window_ || !window_->isVisible() || window_->isActive()) {
        return;
    }
    window_->requestActivate();
    if (attemptsLeft <= 1) {
        return;
    }
    // An X server refuses a focus request stamped earlier than the last change of focus, and
    // Qt stamps it with the time of the app's last X event, which is older than the program
    // that took the focus since (the tray, another window). The request itself brings a fresh
    // time back (it sets the window's user time), so a second request shortly after gets
    // through where the desktop lets it.
    QTimer::singleShot(focusRetryDelay, this,
                       [this, attemptsLeft] { askForFocus(attemptsLeft - 1); });
}

void DesktopIntegration::quit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    refreshTray();
    background_.own(_quitAfterDisconnect());
}

QCoro::Task<> DesktopIntegration::_quitAfterDisconnect() {
    QPointer<DesktopIntegration> self(this);
    if (vpn_.state().stage != VpnStage::disconnected) {
        // Never fails towards its caller; whatever the outcome, the app ends after it.
        co_await vpn_.disconnect();
        if (!self) {
            co_return;
        }
    }
    quit_();
}

QCoro::Task<> DesktopIntegration::settled() {
    return background_.settled();
}

void DesktopIntegration::vpnChanged(const VpnUiState& state) {
    notify(DesktopNotice::ofVpnChange(lastVpn_, state, windowFocused(), *l10n_.texts()));
    lastVpn_ = state;
    refreshTray();
}

void DesktopIntegration::updateChanged(const UpdateUiState& state) {
    notify(DesktopNotice::ofUpdateChange(lastUpdate_, state, windowFocused(), *l10n_.texts()));
    lastUpdate_ = state;
}

void DesktopIntegration::notify(const std::optional<DesktopNotice>& notice) {
    if (notice && notifications_) {
        notifications_->show(*notice);
    }
}

bool DesktopIntegration::windowFocused() const {
    return window_ && window_->isVisible() && window_->visibility() != QWindow::Minimized &&
           window_->isActive();
}

bool DesktopIntegration::eventFilter(QObject* watched, QEvent* event) {
    // Seen here before any control of the window: a text field with the focus does not hide
    // them.
    if (watched == window_ && event->type() == QEvent::KeyPress &&
        shortcutPressed(static_cast<const QKeyEvent&>(*event))) {
        return true;
    }
    if (watched == window_ && event->type() == QEvent::Close) {
        if (closeRequested()) {
            // Taken over: the window stays, hidden, and is not destroyed.
            event->ignore();
            return true;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}

bool DesktopIntegration::shortcutPressed(const QKeyEvent& key) {
    const QKeyCombination pressed = key.keyCombination();
    if (pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
        quit();
        return true;
    }
    if (pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        // Through the close rule, as the window's own close button.
        window_->close();
        return true;
    }
    if (pressed == QKeyCombination(Qt::NoModifier, Qt::Key_F5)) {
        session_.refreshInBackground();
        return true;
    }
    return false;
}

// True when the close is taken over (the window goes to the tray instead).
bool DesktopIntegration::closeRequested() {
    if (quitting_) {
        return false;
    }
    const WindowCloseRule rule =
        WindowCloseRule::of(trayShown(), vpn_.state().stage, toldKeptInTray_);
    if (rule.outcome == WindowCloseRule::Outcome::quit) {
        quit_();
        return false;
    }
    if (rule.outcome == WindowCloseRule::Outcome::disconnectThenQuit) {
        // The window goes at once; the app ends when the tunnel is down.
        quit();
        return false;
    }
    window_->hide();
    if (rule.notice) {
        toldKeptInTray_ = true;
        notify(DesktopNotice::keptInTray(*l10n_.texts()));
    }
    return true;
}
