#include "core/bytes.h"

namespace {

constexpr qint64 kibibyte = qint64(1) << 10;
constexpr qint64 mebibyte = qint64(1) << 20;
constexpr qint64 gibibyte = qint64(1) << 30;

// count / unit rounded half away from zero, for a count that is not negative. Whole-number
// arithmetic: exact for every count and free of overflow near the largest one.
qint64 roundedQuotient(qint64 count, qint64 unit) {
    return count / unit + (count % unit >= unit / 2 ? 1 : 0);
}

}  // namespace

QString formatBytes(qint64 count) {
    if (count >= gibibyte) {
        // One decimal below 10 GB, none from there on.
        if (count < 10 * gibibyte) {
            const qint64 tenths = roundedQuotient(count * 10, gibibyte);
            return QStringLiteral("%1.%2 GB").arg(tenths / 10).arg(tenths % 10);
        }
        return QString::number(roundedQuotient(count, gibibyte)) + QStringLiteral(" GB");
    }
    if (count >= mebibyte) {
        return QString::number(roundedQuotient(count, mebibyte)) + QStringLiteral(" MB");
    }
    if (count < kibibyte) {
        return QString::number(count) + QStringLiteral(" B");
    }
    return QString::number(roundedQuotient(count, kibibyte)) + QStringLiteral(" KB");
}
