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
#include "support/app_window_probe.h"

// Everything main() makes, pointed at the stand-in backend and a keyring entry of the
// test's own; its window is worked through the probe.
struct RunningApp : AppWindowProbe {
    RunningApp(const QString& service, const QUrl& backend, const QStringList& languages);

    static AppConfig configFor(const QUrl& backend);

    // For failure messages: where the router is, what the session holds, what is shown.
    QString describe();

    // A keyring service name of its own, so that no two cases or runs share entries.
    static QString freshService();

    KeychainSecureStore store;
    SystemClock clock;
    Providers providers;
    mutable ZemoraAppHost host;

protected:
    ZemoraAppHost& appHost() const override { return host; }
};
