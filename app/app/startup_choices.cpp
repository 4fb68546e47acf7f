#include "app/startup_choices.h"

#include "app/login_item.h"
#include "core/secure_store.h"
#include "screens/connect_tap.h"
#include "screens/home_content.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"

namespace {

const QString on = QStringLiteral("1");
const QString off = QStringLiteral("0");

}  // namespace

StartupChoices::StartupChoices(SecureStore& store, LoginItem& loginItem, QObject* parent)
    : QObject(parent), store_(store), loginItem_(loginItem) {
    background_.own(_restore());
}

QCoro::Task<> StartupChoices::_restore() {
    const QPointer<StartupChoices> self(this);
    std::optional<QString> launch;
    std::optional<QString> connect;
    try {
        launch = co_await store_.read(launchAtLoginKey);
        if (!self) {
            co_return;
        }
        connect = co_await store_.read(connectAtStartKey);
    } catch (...) {
        // An unreadable store leaves both off for this run; the login entry stays as it is.
        launch.reset();
        connect.reset();
    }
    if (!self) {
        co_return;
    }
    launchAtLogin_ = launch == on;
    connectAtStart_ = connect == on;
    // The entry follows the stored choice: written again when on, since it names this
    // executable, which an update or a move may have changed; removed when off.
    if (launchAtLogin_) {
        loginItem_.setEnabled(true);
    } else if (launch && loginItem_.enabled()) {
        loginItem_.setEnabled(false);
    }
    restored_ = true;
    emit changed();
    emit restoredChanged();
    _connectIfReady();
}

void StartupChoices::setLaunchAtLogin(bool enabled) {
    if (!loginItem_.setEnabled(enabled)) {
        // Shown as it is: the desktop will not start the app.
        enabled = loginItem_.enabled();
    }
    if (enabled != launchAtLogin_) {
        launchAtLogin_ = enabled;
        emit changed();
    }
    background_.own(_store(launchAtLoginKey, enabled));
}

void StartupChoices::setConnectAtStart(bool enabled) {
    if (enabled != connectAtStart_) {
        connectAtStart_ = enabled;
        emit changed();
    }
    background_.own(_store(connectAtStartKey, enabled));
}

QCoro::Task<> StartupChoices::_store(QString key, bool value) {
    try {
        co_await store_.write(key, value ? on : off);
    } catch (...) {
        // The choice holds for this run even when it could not be stored.
    }
}

void StartupChoices::connectWhenReady(SessionNotifier& session, VpnNotifier& vpn) {
    session_ = &session;
    vpn_ = &vpn;
    QObject::connect(&session, &SessionNotifier::stateChanged, this,
                     &StartupChoices::_connectIfReady);
    QObject::connect(&vpn, &VpnNotifier::startedUpChanged, this, &StartupChoices::_connectIfReady);
    _connectIfReady();
}

void StartupChoices::_connectIfReady() {
    if (connectDone_ || !restored_ || !session_ || !vpn_ || !vpn_->startedUp()) {
        return;
    }
    const SessionState& session = session_->state();
    if (session.bootstrapping) {
        return;
    }
    // Once per run, whatever the outcome: a later sign-in is the user's own doing.
    connectDone_ = true;
    if (!connectAtStart_ || !session.authenticated || !homeEntitled(session) ||
        vpn_->state().stage != VpnStage::disconnected) {
        return;
    }
    ConnectTap::run(vpn_->state().stage, *vpn_, session_);
}
