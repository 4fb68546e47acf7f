/*
 * Reformats each edit against the previous code and signals only real changes.
 */
#include "components/redeem_sheet_model.h"

bool RedeemSheetModel::complete() const {
    QString raw = code_;
    raw.remove(QLatin1Char('-'));
    return raw.size() == formatter_.maximumLength();
}

QString RedeemSheetModel::edit(const QString& fieldText) {
    const QString formatted = formatter_.formatEditUpdate(code_, fieldText).text;
    if (formatted != code_) {
        code_ = formatted;
        emit codeChanged();
    }
    // Returned even when unchanged, so the field can drop rejected input.
    return formatted;
}
