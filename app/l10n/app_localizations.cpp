/*
 * Builds the base of a text set from one locale name and formats its dates through `dates_` with
 * fixed skeletons.
 */
#include "l10n/app_localizations.h"

// `plurals_` and `dates_` read the member, not the moved-from parameter, so `localeName_` must
// stay declared before them.
AppLocalizations::AppLocalizations(QString localeName, QObject* parent)
    : QObject(parent),
      localeName_(std::move(localeName)),
      plurals_(localeName_),
      dates_(localeName_) {}

QString AppLocalizations::shortDate(const QDateTime& at) const {
    return dates_.format(at, "yMMMd");
}

QString AppLocalizations::longDate(const QDateTime& at) const {
    return dates_.format(at, "yMMMMd");
}
