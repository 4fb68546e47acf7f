/*
 * Builds the account screen's values from one session state, a time and the texts, with no state
 * of its own. The number card depends on the account number alone; the other parts come from the
 * account status, with the status and free plan rows delegated to their own builders.
 */
#include "screens/account_screen_content.h"

#include "core/input_formatters.h"

AccountScreenContent AccountScreenContent::of(const SessionState& session, const QDateTime& now,
                                              const AppLocalizations& texts) {
    AccountScreenContent content;
    content.hasNumber = session.accountNumber.has_value() && !session.accountNumber->isEmpty();
    if (content.hasNumber) {
        content.groupedNumber = groupDigits(*session.accountNumber);
    }
    // Without an account status the remaining fields keep their defaults, so no offer shows before
    // the plan is known.
    if (!session.me) {
        return content;
    }
    const Me& me = *session.me;
    content.offerRecovery = me.hasRecoveryEmail;
    content.recoveryLinked = me.hasRecoveryEmail;
    content.showStatusRow = true;
    content.status = AccountStatusContent::of(me, now, texts);
    if (me.freePlan) {
        content.showFreePlanRow = true;
        content.freePlan = FreePlanRowContent::of(*me.freePlan, now, texts);
    }
    content.showTelegramOffer = me.status != SubscriptionStatus::active && !me.freePlan;
    if (me.devices) {
        content.devicesSubtitle = texts.devicesInUse(me.devices->count, me.devices->limit);
    }
    return content;
}
