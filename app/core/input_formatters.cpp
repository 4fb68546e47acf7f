#include "core/input_formatters.h"

namespace {

// The upper-case form of one code unit, by the full Unicode mapping ("ß" gives "SS").
QString upperCaseOf(QChar unit) {
    return QString(unit).toUpper();
}

}  // namespace

QString groupByFour(const QString& text, const QString& separator) {
    QString grouped;
    grouped.reserve(text.size() + (text.size() / 4) * separator.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (at > 0 && at % 4 == 0) {
            grouped += separator;
        }
        grouped += text[at];
    }
    return grouped;
}

QString groupDigits(const QString& text) {
    return groupByFour(text, QStringLiteral(" "));
}

FormattedEdit GroupedInputFormatter::formatEditUpdate(const QString& oldValue,
                                                      const QString& newValue) const {
    Q_UNUSED(oldValue);
    QString kept;
    for (const QChar unit : newValue) {
        if (kept.size() >= maximumLength_) {
            break;
        }
        if (!allow_(unit)) {
            continue;
        }
        // A character whose upper-case form is longer than itself ("ß", "ﬀ") would push
        // the field past its length and bring in characters the field refuses ("ǰ" gives
        // "J" and a combining caron). Its first code unit is the one the allow test judged,
        // so that one is kept.
        kept += upperCase_ ? upperCaseOf(unit).front() : unit;
    }
    FormattedEdit edit;
    edit.text = groupByFour(kept, separator_);
    edit.selectionStart = edit.selectionEnd = int(edit.text.size());
    return edit;
}

bool GroupedInputFormatter::isDigit(QChar unit) {
    return unit.unicode() >= u'0' && unit.unicode() <= u'9';
}

bool GroupedInputFormatter::isAlnum(QChar unit) {
    if (isDigit(unit)) {
        return true;
    }
    const char16_t first = upperCaseOf(unit).front().unicode();
    return first >= u'A' && first <= u'Z';
}

GroupedInputFormatter accountNumberInputFormatter() {
    return GroupedInputFormatter(&GroupedInputFormatter::isDigit, 16, QStringLiteral(" "), false);
}

GroupedInputFormatter redeemCodeInputFormatter() {
    return GroupedInputFormatter(&GroupedInputFormatter::isAlnum, 16, QStringLiteral("-"), true);
}
