/*
 * Reduces each locale to its bare language code, on which both the choice of language and the
 * lookup of a text set work. A code from chooseLanguage is in the supported list.
 */
#include "l10n/locale_support.h"

#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"

namespace {

QString languageCodeOf(const QLocale& locale) {
    return QLocale::languageToCode(locale.language());
}

}  // namespace

bool isSupported(const QLocale& locale) {
    return supportedLanguageCodes.contains(languageCodeOf(locale));
}

QString chooseLanguage(const std::optional<QString>& overrideCode,
                       const QStringList& preferredLanguages) {
    // An override replaces the system's list instead of heading it: with "fr" set and "es-MX"
    // preferred, the only candidate fails and the result is "en", not "es".
    const QStringList candidates = overrideCode ? QStringList{*overrideCode} : preferredLanguages;
    for (const QString& tag : candidates) {
        const QLocale locale(tag);
        if (isSupported(locale)) {
            return languageCodeOf(locale);
        }
    }
    return supportedLanguageCodes.first();
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
    const QString language = languageCodeOf(locale);
    if (language == QLatin1String("en")) {
        return std::make_unique<AppLocalizationsEn>();
    }
    if (language == QLatin1String("es")) {
        return std::make_unique<AppLocalizationsEs>();
    }
    // A code added to supportedLanguageCodes needs a branch above, or its locale ends here.
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "The localization generation is at fault: every supported locale "
                       "needs a text set of its own.")
            .arg(locale.name())
            .toStdString());
}
