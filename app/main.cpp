// The desktop app's entry point: the application object, one running copy per user, the
// secure store, the clock, the providers, the root view and its place on the desktop.

#include <QtQml/qqmlextensionplugin.h>

#include <QApplication>
#include <QLocale>
#include <QQuickWindow>
#include <cstdio>
#include <memory>

#include "app/desktop_integration.h"
#include "app/login_item.h"
#include "app/single_instance.h"
#include "app/startup_choices.h"
#include "app/zemora_app_host.h"
#include "core/app_log.h"
#include "core/config.h"
#include "core/keychain_secure_store.h"
#include "core/system_clock.h"
#include "state/providers.h"

// The views live in the static QML module of zemora_core.
Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

int main(int argc, char* argv[]) {
    // A QApplication, not a QGuiApplication: the tray icon and its menu are QtWidgets.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zemora VPN"));
    QApplication::setOrganizationName(QStringLiteral("Zemora"));
    QApplication::setApplicationVersion(appInfoOfThisBuild().versionName);
    // Lets the desktop match the window to the installed zemora.desktop entry (its icon and
    // name in the task switcher; Wayland goes by this alone).
    QGuiApplication::setDesktopFileName(QStringLiteral("zemora"));

    // Two copies must never drive one tunnel service: a later start brings the running
    // copy's window to the front and ends.
    SingleInstance instance(SingleInstance::nameForThisUser());
    switch (instance.start()) {
        case SingleInstance::Start::handedOver:
            return 0;
        case SingleInstance::Start::unanswered:
            std::fprintf(stderr, "zemora: the app is running already but does not answer\n");
            return 1;
        case SingleInstance::Start::first:
            break;
    }

    AppConfig config;
    try {
        config = AppConfig::load();
    } catch (const AppConfigError& error) {
        std::fprintf(stderr, "zemora: %s\n", error.what());
        return 2;
    }

    // The app's own log for support, with the Qt messages of the run in it too.
    AppLog log(AppLog::defaultPath());
    AppLog::captureQtMessages(&log);

    KeychainSecureStore store;
    SystemClock clock;
    Providers providers(store, clock, config);
    const std::unique_ptr<LoginItem> loginItem =
        LoginItem::forPlatform(QCoreApplication::applicationFilePath());
    StartupChoices startup(store, *loginItem);
    startup.connectWhenReady(providers.session(), providers.vpn());
    ZemoraAppHost host(providers, QLocale::system().uiLanguages(), &log, &startup);
    if (!host.load()) {
        std::fprintf(stderr, "zemora: the window could not be created\n");
        return 1;
    }
    // Closing the window is the desktop integration's to decide: with a tunnel up the app may
    // go on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    DesktopIntegration desktop(providers.vpn(), providers.session(), providers.update(),
                               host.l10n(), *host.window(), [] { QCoreApplication::quit(); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &desktop,
                     &DesktopIntegration::showWindow);
    // Started by the desktop at log-in: the app waits in the tray where there is one.
    if (QCoreApplication::arguments().contains(LoginItem::autostartArgument) &&
        desktop.trayShown()) {
        host.window()->hide();
    }
    const int status = QApplication::exec();
    AppLog::captureQtMessages(nullptr);
    return status;
}
