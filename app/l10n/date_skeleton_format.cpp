#include "l10n/date_skeleton_format.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QLocale>
#include <QTimeZone>

namespace {

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

DateSkeletonFormat::DateSkeletonFormat(const QString& localeName) : localeName_(localeName) {}

DateSkeletonFormat::~DateSkeletonFormat() = default;

QString DateSkeletonFormat::format(const QDateTime& at, const char* skeleton) const {
    // The local day is taken by Qt, the same clock the screens compare days with, and handed
    // to ICU as noon of that day in UTC: ICU's own idea of the local zone is read once per
    // process and could disagree with Qt's.
    const QDate day = at.toLocalTime().date();
    icu::SimpleDateFormat* formatter = formatterFor(skeleton);
    if (!formatter || !day.isValid()) {
        return QLocale(localeName_).toString(day, QLocale::ShortFormat);
    }
    const QDateTime noon(day, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(noon.toMSecsSinceEpoch()), text);
    return toQString(text);
}

icu::SimpleDateFormat* DateSkeletonFormat::formatterFor(const char* skeleton) const {
    const auto found = formatters_.find(skeleton);
    if (found != formatters_.end()) {
        return found->second.get();
    }
    const icu::Locale locale(localeName_.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    if (!generator_) {
        generator_.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            generator_.reset();
            return nullptr;
        }
    }
    const icu::UnicodeString pattern =
        generator_->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    formatter->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    return formatters_.emplace(skeleton, std::move(formatter)).first->second.get();
}
