#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "api/account_models.h"
#include "api/service_models.h"
#include "components/status_pill_content.h"
#include "state/session_state.h"
#include "state/vpn_ui_state.h"

class AppLocalizations;

// The error block under the information card: the text for the state's error code, and
// whether "Manage devices" follows it.
struct ErrorBlockContent {
    bool shown = false;
    QString message;
    // The service's own words under a known service failure, for support; else empty.
    QString detail;
    bool manageDevices = false;

    // Shown only in stage `error` with an error text.
    static ErrorBlockContent of(const VpnUiState& state, const AppLocalizations& texts);
    // The text for one error value: the known codes by name, "throttled:<seconds>" as a wait,
    // the service's known failures in the user's language (ServiceFailureText), anything else
    // (a failure's own message) as it stands.
    static QString messageFor(const QString& error, const AppLocalizations& texts);
    static QString detailFor(const QString& error, const AppLocalizations& texts);
    // The seconds of a "throttled:" code: the rest of the text as a decimal integer, 60 when
    // it is not one.
    static int throttledSeconds(const QString& error);
};

// What the connect view shows for one VPN state.
struct ConnectViewContent {
    enum class Tap {
        // Connecting or disconnecting: the button takes no taps.
        ignore,
        // Refresh the account status and connect, side by side.
        connect,
        disconnect,
    };

    StatusPillContent pill;
    // "Automatic", or the server's flag and city: the chosen one, or while a tunnel is up or
    // changing, the one it was brought up with (a later choice waits for a reconnect).
    QString serverLabel;
    // The "Exit IP" row: only when connected with a known address.
    bool showExitIp = false;
    QString exitIp;
    ErrorBlockContent error;

    static ConnectViewContent of(const VpnUiState& state, const AppLocalizations& texts);
    static QString serverLabelOf(const std::optional<ServerInfo>& server,
                                 const AppLocalizations& texts);
    static Tap tapIn(VpnStage stage);
    // A change of ad blocking reaches a running tunnel only when it is started again.
    static bool adblockChangeNeedsReconnect(VpnStage stage);
};

// The account may use the service; true until the account status has been loaded.
bool homeEntitled(const SessionState& session);

// The card shown while the account is not active.
struct ExpiredViewContent {
    enum class Offer {
        // The free plan gives nothing now (it is active, so this view is not shown).
        none,
        // No free plan yet: "Get 1 GB free with Telegram".
        claim,
        // Its period has ended: "Renew the free plan with Telegram".
        renew,
        // Used up while its period runs: the come-back note, no button.
        comeBack,
    };

    Offer offer = Offer::none;
    // The Telegram button's text for `claim` and `renew`, else empty.
    QString offerLabel;
    // The come-back note for `comeBack`, else empty.
    QString comeBackNote;

    static ExpiredViewContent of(const std::optional<Me>& me, const QDateTime& now,
                                 const AppLocalizations& texts);
};
