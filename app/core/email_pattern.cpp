#include "core/email_pattern.h"

#include <QRegularExpression>

bool matchesEmailPattern(const QString& address) {
    // \A and \z instead of ^ and $: "$" would also accept a line break before the end.
    // White space is any Unicode space, not only the ASCII ones.
    static const QRegularExpression emailRe(QStringLiteral(R"(\A[^@\s]+@[^@\s]+\.[^@\s]+\z)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return emailRe.match(address).hasMatch();
}
