#pragma once

#include <unicode/uversion.h>

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <string>

U_NAMESPACE_BEGIN
class DateTimePatternGenerator;
class SimpleDateFormat;
U_NAMESPACE_END

// Formats the local calendar day of a moment with an ICU date skeleton ("yMMMd",
// "yMMMMd") for one locale, so the order, month names and punctuation are the locale's own.
class DateSkeletonFormat {
public:
    explicit DateSkeletonFormat(const QString& localeName);
    DateSkeletonFormat(const DateSkeletonFormat&) = delete;
    DateSkeletonFormat& operator=(const DateSkeletonFormat&) = delete;
    ~DateSkeletonFormat();

    // The day `at` falls on in the app's local time zone.
    QString format(const QDateTime& at, const char* skeleton) const;

private:
    icu::SimpleDateFormat* formatterFor(const char* skeleton) const;

    QString localeName_;
    // Built on first use: the generator loads a good part of the locale's data.
    mutable std::unique_ptr<icu::DateTimePatternGenerator> generator_;
    mutable std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters_;
};
