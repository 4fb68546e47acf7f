#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>

// Addresses of the website, which lives on the backend's origin (AppConfig::bffBaseUrl), and
// the operations that open them and the Telegram channel in the system browser.

// The page at `path` ("/terms") in the locale's language: Spanish pages live under "/es".
QUrl siteUri(const QUrl& origin, const QLocale& locale, const QString& path);

// The top-up page. A non-empty account number travels in the fragment, "#account=<number>",
// so that it never reaches the web server's logs; without one there is no fragment.
QUrl topupUri(const QUrl& origin, const QString& accountNumber, const QLocale& locale);

// Each answers whether the platform opened the address; callers show their own message when
// it did not.
bool openTopup(const QUrl& origin, const QString& accountNumber, const QLocale& locale);
bool openTelegramChannel(const QUrl& channel);
