/*
 * Turns a captured exception into user text by throwing it again and letting the catch clauses
 * sort it by type. Waits and remaining attempts are read from the exception into the text.
 */
#include "l10n/failure_message.h"

#include "api/bff_exceptions.h"
#include "l10n/app_localizations.h"

QString failureMessage(std::exception_ptr failure, const AppLocalizations& texts,
                       FailureContext context) {
    try {
        // The pointer must hold an exception, since rethrowing a null one is undefined. The first
        // matching clause wins, so a derived type has to stand before its base.
        std::rethrow_exception(failure);
    } catch (const ThrottledException& throttled) {
        return texts.waitAndRetry(throttled.retryAfterSec());
    } catch (const OtpThrottledException& throttled) {
        return texts.waitBeforeNewCode(throttled.retryAfterSec());
    } catch (const InvalidAccountNumberException&) {
        return texts.invalidAccountNumber();
    } catch (const OtpInvalidCodeException& wrong) {
        return texts.wrongCode(wrong.attemptsLeft());
    } catch (const OtpExpiredException&) {
        return texts.codeExpired();
    } catch (const OtpTooManyAttemptsException&) {
        return texts.tooManyAttempts();
    } catch (const RedeemInvalidCodeException&) {
        return texts.redeemInvalidCode();
    } catch (const RedeemAlreadyUsedException&) {
        return texts.redeemAlreadyUsed();
    } catch (const AccountDisabledException&) {
        return texts.accountDisabled();
    } catch (const FreePlanUnavailableException&) {
        return texts.freePlanUnavailable();
    } catch (...) {
        // Anything else: a network or server failure, or a reply the app cannot read.
    }
    // Reached only through the catch-all, so a throttled free plan start still shows its wait.
    return context == FailureContext::freePlanStart ? texts.freePlanStartFailed()
                                                    : texts.genericError();
}
