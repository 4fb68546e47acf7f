#include "core/log_scrubber.h"

#include <QRegularExpression>

namespace {

// Sixteen digits, alone or grouped in fours by spaces or hyphens, as the number is shown,
// typed or sent; not part of a longer run of digits.
const QRegularExpression accountNumber(QStringLiteral(R"((?<!\d)\d{4}(?:[ \-]?\d{4}){3}(?!\d))"));
const QRegularExpression email(
    QStringLiteral(R"([^\s@<>"'(),;:]+@[^\s@<>"'(),;:]+\.[A-Za-z]{2,})"));
// An Authorization header's value, and a "token" field of a JSON text or a query.
const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)\S+)"),
                                QRegularExpression::CaseInsensitiveOption);
const QRegularExpression tokenField(QStringLiteral(R"(("?token"?\s*[:=]\s*"?)[^"\s&,}]+)"),
                                    QRegularExpression::CaseInsensitiveOption);

}  // namespace

void LogScrubber::setKnownSecrets(QStringList secrets) {
    secrets.removeAll(QString());
    known_ = std::move(secrets);
}

QString LogScrubber::scrub(QString text) const {
    for (const QString& secret : known_) {
        text.replace(secret, tokenMark);
    }
    text.replace(bearer, QStringLiteral("\\1") + tokenMark);
    text.replace(tokenField, QStringLiteral("\\1") + tokenMark);
    text.replace(email, emailMark);
    text.replace(accountNumber, accountNumberMark);
    return text;
}
