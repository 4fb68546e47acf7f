/*
 * Decides from plain values when the code screen's buttons work, and picks its label and error
 * text.
 */
#include "screens/recovery_code_rules.h"

#include "api/bff_exceptions.h"
#include "l10n/app_localizations.h"
#include "l10n/failure_message.h"

namespace RecoveryCodeRules {

bool canVerify(const QString& code, bool busy) {
    // Only length counts: " 123456 " passes, "12 3456" is seven characters and fails.
    return !busy && code.trimmed().size() == codeLength;
}

bool canResend(int secondsLeft, bool busy) {
    return !busy && secondsLeft <= 0;
}

QString resendLabel(int secondsLeft, const AppLocalizations& texts) {
    // Switches at the same point as canResend: 1 still shows the wait, 0 offers the code.
    return secondsLeft < 1 ? texts.resendCode() : texts.resendIn(secondsLeft);
}

QString failureText(std::exception_ptr failure, const AppLocalizations& texts) {
    try {
        // Needs a non-null failure; the empty handlers fall through to the specific text.
        std::rethrow_exception(failure);
    } catch (const OtpThrottledException&) {
    } catch (const OtpInvalidCodeException&) {
    } catch (const OtpExpiredException&) {
    } catch (const OtpTooManyAttemptsException&) {
    } catch (...) {
        return texts.genericError();
    }
    return failureMessage(failure, texts);
}

}  // namespace RecoveryCodeRules
