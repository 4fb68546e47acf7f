/*
 * Turns a stored exception into the text for the user by throwing it again and letting the catch
 * clauses choose by type. A missing reply is tested first, then the action context ends the choice
 * early, and only after that does the exception's type count. The pointer must hold an exception,
 * since rethrowing a null one is undefined.
 */
#include "l10n/failure_message.h"

#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "l10n/app_localizations.h"

namespace {

// No reply came at all (no connection, a time-out): the network, not the servers.
bool noReply(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const BffHttpError& http) {
        // An error with a status code, even 500, did get a reply, so it goes on to the later
        // checks.
        return !http.statusCode().has_value();
    } catch (...) {
        return false;
    }
}

}  // namespace

QString failureMessage(std::exception_ptr failure, const AppLocalizations& texts,
                       FailureContext context) {
    if (noReply(failure)) {
        return texts.noConnection();
    }
    if (context == FailureContext::action) {
        return texts.genericError();
    }
    try {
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
        // Anything else: a server failure, or a reply the app cannot read.
    }
    // Only the catch-all gets here, as the other handlers return. The context is then general or
    // freePlanStart, because action has already returned above.
    return context == FailureContext::freePlanStart ? texts.freePlanStartFailed()
                                                    : texts.genericError();
}
