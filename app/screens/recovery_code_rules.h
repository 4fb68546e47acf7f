#pragma once

#include <QString>
#include <exception>

class AppLocalizations;

// The recovery code screen's rules, apart from its state: when a code may be verified or a
// new one requested, and what the resend button says while the wait runs.
namespace RecoveryCodeRules {

inline constexpr int codeLength = 6;

// A code of exactly six characters once trimmed, and no request under way.
bool canVerify(const QString& code, bool busy);
// Only once the wait has run out, and no request under way.
bool canResend(int secondsLeft, bool busy);
// "Resend code" once the wait has run out, else "Resend in 42s" / "Reenviar en 42 s".
QString resendLabel(int secondsLeft, const AppLocalizations& texts);
// The error line for a failed verification or resend: a wait before another code, a wrong,
// expired or exhausted code each have their own text; anything else, also a failure of the
// sign-in that follows a correct code (a refused number, a wait for a new sign-in), shows
// the generic text.
QString failureText(std::exception_ptr failure, const AppLocalizations& texts);

}  // namespace RecoveryCodeRules
