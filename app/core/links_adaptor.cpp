/*
 * Binds the free link functions to the configured origin and channel, reading the current locale
 * on each call so that a language change affects the next address.
 */
#include "core/links_adaptor.h"

#include "core/config.h"
#include "core/links.h"
#include "l10n/active_localizations.h"

LinksAdaptor::LinksAdaptor(const AppConfig& config, const ActiveLocalizations& localizations,
                           QObject* parent)
    : QObject(parent),
      siteOrigin_(config.bffBaseUrl),
      telegramChannel_(config.telegramChannelUrl),
      localizations_(localizations) {}

QUrl LinksAdaptor::siteUri(const QString& path) const {
    // The leading :: selects the free function; inside the class the plain name would find this
    // method instead.
    return ::siteUri(siteOrigin_, localizations_.locale(), path);
}

QUrl LinksAdaptor::topupUri(const QString& accountNumber) const {
    return ::topupUri(siteOrigin_, accountNumber, localizations_.locale());
}

bool LinksAdaptor::openTopup(const QString& accountNumber) const {
    return ::openTopup(siteOrigin_, accountNumber, localizations_.locale());
}

bool LinksAdaptor::openTelegramChannel() const {
    return ::openTelegramChannel(telegramChannel_);
}
