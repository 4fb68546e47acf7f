// The desktop app's entry point: the application object, the secure store, the clock, the
// providers and the root view.

#include <QtQml/qqmlextensionplugin.h>

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

#include "app/zemora_app_host.h"
#include "core/config.h"
#include "core/keychain_secure_store.h"
#include "core/system_clock.h"
#include "state/providers.h"

// The views live in the static QML module of zemora_core.
Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Zemora VPN"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zemora"));
    QGuiApplication::setApplicationVersion(appInfoOfThisBuild().versionName);

    AppConfig config;
    try {
        config = AppConfig::load();
    } catch (const AppConfigError& error) {
        std::fprintf(stderr, "zemora: %s\n", error.what());
        return 2;
    }

    KeychainSecureStore store;
    SystemClock clock;
    Providers providers(store, clock, config);
    ZemoraAppHost host(providers, QLocale::system().uiLanguages());
    if (!host.load()) {
        std::fprintf(stderr, "zemora: the window could not be created\n");
        return 1;
    }
    return QGuiApplication::exec();
}
