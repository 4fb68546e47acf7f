#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>

#include "core/followed.h"
#include "core/theme.h"
#include "l10n/app_localizations.h"
#include "screens/home_content.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "vpn/vpn_stage.h"

// The home screen's logic for QML: it follows the VPN and session holders, the theme and the
// active texts, and exposes what the glow, the status pill, the information card, the error
// block and the expired view show. The connect button's tap and the ad-block switch go
// through it to the holders.
class HomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VpnNotifier* vpn READ vpn WRITE setVpn NOTIFY sourcesChanged)
    Q_PROPERTY(SessionNotifier* session READ session WRITE setSession NOTIFY sourcesChanged)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY sourcesChanged)
    Q_PROPERTY(ZemoraTheme* theme READ theme WRITE setTheme NOTIFY sourcesChanged)

    // The connect view while the account may connect (or its status is not known yet),
    // else the expired view.
    Q_PROPERTY(bool entitled READ entitled NOTIFY contentChanged)
    Q_PROPERTY(VpnStageType::VpnStage stage READ stage NOTIFY contentChanged)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY contentChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY contentChanged)
    Q_PROPERTY(QColor pillColor READ pillColor NOTIFY contentChanged)
    Q_PROPERTY(QString serverLabel READ serverLabel NOTIFY contentChanged)
    Q_PROPERTY(bool adblockEnabled READ adblockEnabled NOTIFY contentChanged)
    Q_PROPERTY(bool showExitIp READ showExitIp NOTIFY contentChanged)
    Q_PROPERTY(QString exitIp READ exitIp NOTIFY contentChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY contentChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY contentChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY contentChanged)
    Q_PROPERTY(bool showManageDevices READ showManageDevices NOTIFY contentChanged)
    // The expired view's free plan offer: a Telegram button, or the come-back note.
    Q_PROPERTY(bool showFreePlanButton READ showFreePlanButton NOTIFY contentChanged)
    Q_PROPERTY(QString freePlanLabel READ freePlanLabel NOTIFY contentChanged)
    Q_PROPERTY(QString comeBackNote READ comeBackNote NOTIFY contentChanged)
    Q_PROPERTY(QString accountNumber READ accountNumber NOTIFY contentChanged)

public:
    explicit HomeModel(QObject* parent = nullptr);

    VpnNotifier* vpn() const { return vpn_; }
    void setVpn(VpnNotifier* vpn);
    SessionNotifier* session() const { return session_; }
    void setSession(SessionNotifier* session);
    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);
    ZemoraTheme* theme() const { return theme_; }
    void setTheme(ZemoraTheme* theme);

    bool entitled() const { return entitled_; }
    VpnStage stage() const { return stage_; }
    QColor glowColor() const;
    QString pillText() const { return content_.pill.text; }
    QColor pillColor() const;
    QString serverLabel() const { return content_.serverLabel; }
    bool adblockEnabled() const { return adblockEnabled_; }
    bool showExitIp() const { return content_.showExitIp; }
    QString exitIp() const { return content_.exitIp; }
    bool hasError() const { return content_.error.shown; }
    QString errorMessage() const { return content_.error.message; }
    QString errorDetail() const { return content_.error.detail; }
    bool showManageDevices() const { return content_.error.manageDevices; }
    bool showFreePlanButton() const { return !expired_.offerLabel.isEmpty(); }
    QString freePlanLabel() const { return expired_.offerLabel; }
    QString comeBackNote() const { return expired_.comeBackNote; }
    QString accountNumber() const { return accountNumber_; }

    // The connect button's tap, by the stage shown: disconnect while a tunnel is up; else
    // refresh the account status and connect, side by side; nothing while busy.
    Q_INVOKABLE void tapConnect();
    // Asks for ad blocking on or off; answers whether the change waits for a reconnection
    // (a tunnel is up), so the view tells the user so.
    Q_INVOKABLE bool setAdblock(bool enabled);

signals:
    void sourcesChanged();
    void contentChanged();

private:
    void recompute();

    Followed<VpnNotifier> vpn_;
    Followed<SessionNotifier> session_;
    QPointer<AppLocalizations> texts_;
    QPointer<ZemoraTheme> theme_;

    bool entitled_ = true;
    VpnStage stage_ = VpnStage::disconnected;
    bool adblockEnabled_ = false;
    StateGlowContent glow_;
    ConnectViewContent content_;
    ExpiredViewContent expired_;
    QString accountNumber_;
};
