/*
 * Joins the VPN state, the session, the texts and the theme into the values the home screen reads.
 * Each setter stores a changed source, announces it and calls recompute(), which takes a fresh
 * snapshot and signals once at the end. Actions go the other way, from the screen to the VPN
 * notifier, and rely on the stage from the last snapshot.
 */
#include "screens/home_model.h"

#include "core/theme.h"
#include "l10n/app_localizations.h"
#include "screens/connect_tap.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"

HomeModel::HomeModel(QObject* parent) : QObject(parent) {}

void HomeModel::setVpn(VpnNotifier* vpn) {
    // The connection made here brings later VPN state changes straight to recompute().
    if (!vpn_.follow(vpn, &VpnNotifier::stateChanged, this, &HomeModel::recompute)) {
        return;
    }
    emit sourcesChanged();
    recompute();
}

void HomeModel::setSession(SessionNotifier* session) {
    if (!session_.follow(session, &SessionNotifier::stateChanged, this, &HomeModel::recompute)) {
        return;
    }
    emit sourcesChanged();
    recompute();
}

void HomeModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    emit sourcesChanged();
    recompute();
}

void HomeModel::setTheme(ZemoraTheme* theme) {
    if (theme_ == theme) {
        return;
    }
    theme_ = theme;
    emit sourcesChanged();
    // The colours are worked out when read, so what matters here is the contentChanged signal that
    // makes QML read them again.
    recompute();
}

void HomeModel::recompute() {
    // A missing source is replaced by a default state, so the code below needs no null checks for
    // it.
    const VpnUiState vpnState = vpn_ ? vpn_->state() : VpnUiState{};
    const SessionState sessionState = session_ ? session_->state() : SessionState{};
    stage_ = vpnState.stage;
    adblockEnabled_ = vpnState.adblockEnabled;
    glow_ = StateGlowContent::of(stage_);
    entitled_ = homeEntitled(sessionState);
    accountNumber_ = sessionState.accountNumber.value_or(QString());
    // Stage, glow and entitlement need no texts, so they are already up to date before any are
    // set.
    if (texts_) {
        content_ = ConnectViewContent::of(vpnState, *texts_);
        expired_ =
            ExpiredViewContent::of(sessionState.me, QDateTime::currentDateTimeUtc(), *texts_);
    }
    emit contentChanged();
}

QColor HomeModel::glowColor() const {
    if (!theme_) {
        return QColor(Qt::transparent);
    }
    QColor color = ColorRoles::colorOf(glow_.color, theme_->colorScheme());
    // The scheme supplies the colour and the stage's glow its opacity, set as the alpha channel.
    color.setAlphaF(float(glow_.opacity));
    return color;
}

QColor HomeModel::pillColor() const {
    return theme_ ? ColorRoles::colorOf(content_.pill.color, theme_->colorScheme())
                  : QColor(Qt::transparent);
}

void HomeModel::tapConnect() {
    if (vpn_) {
        // Passes the stage the screen was last told about, so the tap does what the button showed.
        ConnectTap::run(stage_, *vpn_, session_);
    }
}

bool HomeModel::setAdblock(bool enabled) {
    if (!vpn_) {
        return false;
    }
    vpn_->setAdblockInBackground(enabled);
    // True tells the caller that the running tunnel must be started again for the change to apply.
    // It is judged by the stored stage, and is false without a VPN notifier.
    return ConnectViewContent::adblockChangeNeedsReconnect(stage_);
}
