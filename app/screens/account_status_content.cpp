/*
 * Turns account data and a given time into the texts of the account screen's status row, free plan
 * row and language row. The status row shows dates where the status and an end date allow it, and
 * otherwise falls back to a bare label. The free plan row settles first whether its period is
 * over, since both its bar and its line depend on that.
 */
#include "screens/account_status_content.h"

#include <algorithm>

#include "core/bytes.h"

AccountStatusContent AccountStatusContent::of(const Me& me, const QDateTime& now,
                                              const AppLocalizations& texts) {
    AccountStatusContent content;
    // A disabled account gets its plain label even with an end date. An active one without an end
    // date also lands there, reading "Active" with no note.
    if (me.expireAt && me.status != SubscriptionStatus::disabled) {
        const QString date = texts.longDate(*me.expireAt);
        switch (me.status) {
            case SubscriptionStatus::active:
                content.statusLine = texts.activeUntil(date);
                content.daysLeftNote = texts.daysLeft(int(_daysLeft(*me.expireAt, now)));
                break;
            case SubscriptionStatus::expired:
                // Calendar days are compared in local time, not elapsed hours: an end at 23:30
                // seen at 00:10 the next day already counts as expired since that date.
                content.statusLine = me.expireAt->toLocalTime().date() == now.toLocalTime().date()
                                         ? texts.expiredToday()
                                         : texts.expiredSince(date);
                break;
            default:
                content.statusLine = _statusLabel(me.status, texts);
                break;
        }
        return content;
    }
    content.statusLine = _statusLabel(me.status, texts);
    return content;
}

qint64 AccountStatusContent::_daysLeft(const QDateTime& expireAt, const QDateTime& now) {
    const qint64 milliseconds = now.msecsTo(expireAt);
    // Division drops the part day: 47 hours are 169,200,000 ms, which over 86,400,000 gives 1.
    return milliseconds < 0 ? 0 : milliseconds / (24LL * 60 * 60 * 1000);
}

QString AccountStatusContent::_statusLabel(SubscriptionStatus status,
                                           const AppLocalizations& texts) {
    switch (status) {
        case SubscriptionStatus::active:
            return texts.statusActive();
        case SubscriptionStatus::expired:
            return texts.statusExpired();
        default:
            return texts.statusInactive();
    }
}

FreePlanRowContent FreePlanRowContent::of(const MeFreePlan& plan, const QDateTime& now,
                                          const AppLocalizations& texts) {
    FreePlanRowContent content;
    content.active = plan.active;
    content.renewable = plan.renewable(now);
    content.showBar = !content.renewable;
    // The zero check avoids dividing by zero. Converting to double first keeps the fraction, so
    // 300 of 1000 gives 0.3 and not 0, and the clamp holds usage above the limit at a full bar.
    content.barValue = plan.byteLimit == 0
                           ? 1.0
                           : std::clamp(double(plan.bytesUsed) / double(plan.byteLimit), 0.0, 1.0);
    const QString date = texts.shortDate(plan.periodEnd);
    // Tested before exhausted(), so once the period is over that line wins, however much was used.
    if (content.renewable) {
        content.line = texts.freePlanPeriodOver();
    } else if (plan.exhausted(now)) {
        content.line = texts.freePlanUsedUp(date);
    } else {
        content.line =
            texts.freePlanUsage(formatBytes(plan.bytesUsed), formatBytes(plan.byteLimit), date);
    }
    return content;
}

QString languageLabel(const QString& languageCode, const AppLocalizations& texts) {
    if (languageCode == QLatin1String("es")) {
        return QStringLiteral("Español");
    }
    if (languageCode == QLatin1String("en")) {
        return QStringLiteral("English");
    }
    return texts.systemDefault();
}
