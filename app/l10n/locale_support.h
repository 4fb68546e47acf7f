#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class AppLocalizations;

// The languages the app has texts for, in order of preference when nothing matches.
inline const QStringList supportedLanguageCodes{QStringLiteral("en"), QStringLiteral("es")};

// True when the locale's language is one the app has texts for; country and script do not
// matter, so Spanish as spoken anywhere is Spanish.
bool isSupported(const QLocale& locale);

// The language of the texts: the override when there is one, else the first of the system's
// preferred languages (BCP 47 tags, most preferred first) that the app supports, matched by
// language alone; when nothing matches, English. An override the app has no texts for
// counts as matching nothing.
QString chooseLanguage(const std::optional<QString>& overrideCode,
                       const QStringList& preferredLanguages);

// A locale without texts reached the lookup: the supported list and the text sets disagree.
class UnsupportedLocaleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The text set for the locale's language. Any language but "en" and "es" throws
// UnsupportedLocaleError; isSupported keeps such locales away.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);
