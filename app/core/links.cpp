/*
 * Builds website addresses from an origin, a language prefix and a path, and passes addresses to
 * the desktop's URL handler.
 */
#include "core/links.h"

#include <QDesktopServices>

QUrl siteUri(const QUrl& origin, const QLocale& locale, const QString& path) {
    const QString languagePrefix =
        locale.language() == QLocale::Spanish ? QStringLiteral("/es") : QString();
    QString base = origin.toString();
    // Paths bring their own leading slash, so all trailing ones go: an origin ending in "/" with
    // "/terms" in Spanish ends in "/es/terms", not "//es/terms".
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return QUrl(base + languagePrefix + path);
}

QUrl topupUri(const QUrl& origin, const QString& accountNumber, const QLocale& locale) {
    QUrl address = siteUri(origin, locale, QStringLiteral("/topup"));
    if (!accountNumber.isEmpty()) {
        address.setFragment(QStringLiteral("account=") + accountNumber);
    }
    return address;
}

bool openTopup(const QUrl& origin, const QString& accountNumber, const QLocale& locale) {
    return QDesktopServices::openUrl(topupUri(origin, accountNumber, locale));
}

bool openTelegramChannel(const QUrl& channel) {
    return QDesktopServices::openUrl(channel);
}
