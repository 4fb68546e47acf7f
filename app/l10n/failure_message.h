#pragma once

#include <QString>
#include <exception>

class AppLocalizations;

// Where a failure happened, for the few operations whose unexplained failures have a text
// of their own.
enum class FailureContext {
    general,
    // Claiming the free plan: "Couldn't start the free plan. Try again."
    freePlanStart,
    // An action from a row or button (removing a device, deleting the account), whose
    // failures all read as the generic text.
    action,
};

// The text a screen shows for a failed account operation, in the language of `texts`: the
// text of the failure's type where it has one (a wait, a wrong or expired code, a refused
// account number or prepaid code, a disabled account, an unavailable free plan), else the
// generic text of `context`. A request that got no reply at all (no connection, a time-out)
// says so instead, whatever the context: the user can do something about that one. A
// failure's own technical wording never reaches the user.
QString failureMessage(std::exception_ptr failure, const AppLocalizations& texts,
                       FailureContext context = FailureContext::general);
