/*
 * Keeps the active texts in step with the locale controller, choosing Spanish on a match and
 * English for every other language.
 */
#include "l10n/active_localizations.h"

#include "l10n/locale_support.h"
#include "state/locale_controller.h"

ActiveLocalizations::ActiveLocalizations(LocaleController& controller,
                                         QStringList preferredLanguages, QObject* parent)
    : QObject(parent), controller_(controller), preferredLanguages_(std::move(preferredLanguages)) {
    // Runs before connecting, so the texts are already chosen when construction ends.
    follow();
    connect(&controller_, &LocaleController::localeChanged, this, &ActiveLocalizations::follow);
}

void ActiveLocalizations::follow() {
    const QString language = chooseLanguage(controller_.locale(), preferredLanguages_);
    AppLocalizations* chosen =
        language == spanish_.localeName() ? static_cast<AppLocalizations*>(&spanish_) : &english_;
    // Locale changes that lead to the same texts emit no signal.
    if (chosen == active_) {
        return;
    }
    active_ = chosen;
    emit textsChanged();
}
