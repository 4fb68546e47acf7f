/*
 * Strips the grouping spaces from a typed number and allows signing in once 16 characters remain.
 */
#include "screens/number_login_form.h"

QString NumberLoginForm::digits(const QString& fieldText) const {
    QString kept = fieldText;
    kept.remove(QLatin1Char(' '));
    return kept;
}

bool NumberLoginForm::canSubmit(const QString& fieldText, bool busy) const {
    return !busy && digits(fieldText).size() == numberLength;
}
