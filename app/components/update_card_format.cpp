/*
 * Turns byte counts and a speed into short texts; QString::number ignores the locale, so the
 * decimal separator is always a point.
 */
#include "components/update_card_format.h"

#include <cmath>

namespace UpdateCardFormat {

QString _mb(qint64 bytes) {
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

QString _timeLeft(qint64 totalBytes, qint64 receivedBytes, double bytesPerSecond) {
    // Negated so that NaN, which fails any comparison, is turned away too, before the division.
    if (!(bytesPerSecond > 0)) {
        return {};
    }
    // std::round rounds halves away from zero, as the card's units do.
    const double seconds = std::round(double(totalBytes - receivedBytes) / bytesPerSecond);
    if (seconds < 60) {
        return QString::number(qint64(seconds)) + QStringLiteral(" s");
    }
    if (seconds >= 3600) {
        return QString::number(qint64(std::round(seconds / 3600))) + QStringLiteral(" h");
    }
    // Rounds the already rounded seconds: 89.6 s becomes 90, then 1.5, shown as "2 min".
    return QString::number(qint64(std::round(seconds / 60))) + QStringLiteral(" min");
}

}  // namespace UpdateCardFormat
