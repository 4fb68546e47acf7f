#pragma once

#include <QDateTime>
#include <QString>

#include "l10n/app_localizations.h"
#include "screens/account_status_content.h"
#include "state/session_state.h"

// Which pieces the account screen shows for one session, and their texts.
struct AccountScreenContent {
    // The number card; otherwise the card saying this device has no number.
    bool hasNumber = false;
    // "1234 5678 9012 3456".
    QString groupedNumber;
    // The missing-number card offers recovery only when an address is linked.
    bool offerRecovery = false;

    // Inside the status card, which is empty without an account status.
    bool showStatusRow = false;
    AccountStatusContent status;
    bool showFreePlanRow = false;
    FreePlanRowContent freePlan;
    // "Get 1 GB free with Telegram": an account status that is not active and no free plan.
    bool showTelegramOffer = false;

    // The settings card's recovery row: linked (a menu) or the warning (a link).
    bool recoveryLinked = false;
    // The devices row's "2 of 5 in use"; empty without an account status that counts them.
    QString devicesSubtitle;

    static AccountScreenContent of(const SessionState& session, const QDateTime& now,
                                   const AppLocalizations& texts);
};
