#pragma once

#include <QtQml/qqmlregistration.h>

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"

class LocaleController;

// The text set the app shows: the user's override of LocaleController, else the system's
// preferred languages. Follows the override as it changes; QML reads `texts`.
class ActiveLocalizations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app from the language override")

    Q_PROPERTY(AppLocalizations* texts READ texts NOTIFY textsChanged)
    // "en" or "es".
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY textsChanged)

public:
    // `preferredLanguages` are BCP 47 tags, most preferred first.
    explicit ActiveLocalizations(LocaleController& controller,
                                 QStringList preferredLanguages = QLocale::system().uiLanguages(),
                                 QObject* parent = nullptr);

    AppLocalizations* texts() const { return active_; }
    QString languageCode() const { return active_->localeName(); }
    // The app's locale: the active language without a country.
    QLocale locale() const { return QLocale(languageCode()); }

signals:
    void textsChanged();

private:
    void follow();

    LocaleController& controller_;
    QStringList preferredLanguages_;
    // Children, so QML never takes them for its own.
    AppLocalizationsEn english_{this};
    AppLocalizationsEs spanish_{this};
    AppLocalizations* active_ = &english_;
};
