/*
 * Trims the typed address, checks its shape and packs it with the backend's reply for the code
 * screen.
 */
#include "screens/recovery_email_form.h"

#include "api/account_models.h"
#include "core/email_pattern.h"
#include "l10n/app_localizations.h"
#include "router/recovery_code_args.h"

QString RecoveryEmailForm::address(const QString& fieldText) const {
    return fieldText.trimmed();
}

QString RecoveryEmailForm::addressError(const QString& fieldText, AppLocalizations* texts) const {
    if (matchesEmailPattern(address(fieldText)) || !texts) {
        return {};
    }
    return texts->invalidEmail();
}

QVariant RecoveryEmailForm::codeArgs(const QString& fieldText, const QVariant& otpStart) const {
    // Without this check, value() would turn a wrong type into a default OtpStart instead of an
    // empty result.
    if (otpStart.metaType() != QMetaType::fromType<OtpStart>()) {
        return {};
    }
    return QVariant::fromValue(RecoveryCodeArgs{address(fieldText), otpStart.value<OtpStart>()});
}
