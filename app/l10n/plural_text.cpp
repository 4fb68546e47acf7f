#include "l10n/plural_text.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

PluralText::PluralText(const QString& localeName) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName.toLatin1().constData());
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
    if (U_SUCCESS(status)) {
        rules_ = std::move(rules);
    }
}

PluralText::~PluralText() = default;

QString PluralText::select(qint64 count, QStringView one, QStringView other,
                           std::optional<QStringView> zero) const {
    QStringView form = other;
    if (count == 0 && zero) {
        form = *zero;
    } else if (isOne(count)) {
        form = one;
    }
    return form.toString().replace(QStringLiteral("%1"), QString::number(count));
}

bool PluralText::isOne(qint64 count) const {
    if (!rules_) {
        // ICU without data for the locale: both languages of the app say "one" for 1 only.
        return count == 1;
    }
    // Counts are whole numbers; as a double they stay exact far beyond any count shown.
    const icu::UnicodeString keyword = rules_->select(static_cast<double>(count));
    return keyword == icu::UnicodeString(u"one");
}
