#pragma once

#include <QDateTime>
#include <QString>

#include "api/account_models.h"
#include "l10n/app_localizations.h"

// The status row of the account screen: the status line and, for an active subscription
// with an end, the days-left note.
struct AccountStatusContent {
    QString statusLine;
    // Empty when the row has no note.
    QString daysLeftNote;

    static AccountStatusContent of(const Me& me, const QDateTime& now,
                                   const AppLocalizations& texts);

    // Whole days from `now` until `expireAt`, truncated; 0 once it has passed. An end less
    // than 24 hours away counts 0 days even when it falls on tomorrow's date.
    static qint64 _daysLeft(const QDateTime& expireAt, const QDateTime& now);
    // "Active", "Expired", else "Inactive".
    static QString _statusLabel(SubscriptionStatus status, const AppLocalizations& texts);
};

// The free plan row of the account screen.
struct FreePlanRowContent {
    // The plan's icon is drawn in the primary colour while the plan is active.
    bool active = false;
    // The period is over: no bar, and the row offers "Renew".
    bool renewable = false;
    bool showBar = false;
    // Used of the limit, 0..1; a full bar when the limit is 0.
    double barValue = 0;
    QString line;

    static FreePlanRowContent of(const MeFreePlan& plan, const QDateTime& now,
                                 const AppLocalizations& texts);
};

// The language row's value for a language override ("" when the app follows the system):
// each language in its own words, anything else the system default.
QString languageLabel(const QString& languageCode, const AppLocalizations& texts);
