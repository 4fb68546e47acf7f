/*
 * Picks a grouped formatter by its kind name and runs a field's text through it. The formatter is
 * looked up again on each call, so the kind is the only state kept.
 */
#include "core/grouped_input_formatter_adaptor.h"

#include <QtDebug>
#include <optional>

#include "core/input_formatters.h"

namespace {

std::optional<GroupedInputFormatter> formatterOfKind(const QString& kind) {
    if (kind == QLatin1String("accountNumber")) {
        return accountNumberInputFormatter();
    }
    if (kind == QLatin1String("code")) {
        return redeemCodeInputFormatter();
    }
    return std::nullopt;
}

}  // namespace

void GroupedInputFormatterAdaptor::setKind(const QString& kind) {
    if (kind == kind_) {
        return;
    }
    // An unknown kind is logged but still stored, and format() then passes text through unchanged.
    if (!formatterOfKind(kind)) {
        qWarning() << "GroupedInputFormatterAdaptor: unknown kind" << kind;
    }
    kind_ = kind;
    emit kindChanged();
}

QString GroupedInputFormatterAdaptor::format(const QString& text) const {
    const std::optional<GroupedInputFormatter> formatter = formatterOfKind(kind_);
    if (!formatter) {
        return text;
    }
    // The formatter ignores the old value, so an empty one will do. With kind "code", "abcd12"
    // gives "ABCD-12".
    return formatter->formatEditUpdate(QString(), text).text;
}
