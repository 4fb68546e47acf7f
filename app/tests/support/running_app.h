#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "app/zemora_app_host.h"
#include "core/config.h"
#include "core/keychain_secure_store.h"
#include "core/system_clock.h"
#include "state/providers.h"

class QQuickItem;

// Everything main() makes, pointed at the stand-in backend and a keyring entry of the
// test's own, with ways to find and work the window's items by their object names.
struct RunningApp {
    RunningApp(const QString& service, const QUrl& backend, const QStringList& languages);

    static AppConfig configFor(const QUrl& backend);

    // Every item of the window, by the visual tree: the pages of the stack are not
    // QObject children of the window's items.
    QList<QQuickItem*> items() const;
    // The first item of that name that is shown, else the first of that name; none when
    // there is none.
    QQuickItem* item(const QString& objectName) const;
    bool showing(const QString& objectName) const;
    // The texts of every visible text item, for messages and checks.
    QStringList visibleTexts() const;
    // For failure messages: where the router is, what the session holds, what is shown.
    QString describe();

    // Clicks the middle of the named item; false when it is not shown.
    bool click(const QString& objectName);
    // Saves a grab of the window as <name>.png in ZEMORA_SCREENSHOT_DIR (else the temporary
    // folder); false when it could not.
    bool screenshot(const QString& name) const;

    // A keyring service name of its own, so that no two cases or runs share entries.
    static QString freshService();

    KeychainSecureStore store;
    SystemClock clock;
    Providers providers;
    ZemoraAppHost host;
};
