/*
 * Decides from the code, the seconds left and the busy flag what may be done now, and words the
 * resend button.
 */
#include "screens/recovery_code_rules.h"

#include "l10n/app_localizations.h"

namespace RecoveryCodeRules {

bool canVerify(const QString& code, bool busy) {
    return !busy && code.trimmed().size() == codeLength;
}

bool canResend(int secondsLeft, bool busy) {
    return !busy && secondsLeft <= 0;
}

QString resendLabel(int secondsLeft, const AppLocalizations& texts) {
    return secondsLeft < 1 ? texts.resendCode() : texts.resendIn(secondsLeft);
}

}  // namespace RecoveryCodeRules
