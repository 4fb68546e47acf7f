#pragma once

#include <QRasterWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "app/desktop_integration.h"
#include "state/vpn_notifier.h"
#include "support/desktop_services_stand_in.h"
#include "support/app_with_engine.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"

class DevbackendProcess;

// The app on a stand-in engine with its place on the desktop, as main() wires it, except
// that quitting is only counted.
struct DesktopApp : AppWithEngine<FakeVpnEngine> {
    DesktopApp(MemorySecureStore& store, const QUrl& backend, const QStringList& languages);

    // Loads the window, adds the desktop integration and waits for the home screen with the
    // account's status; false (with a warning) when it did not show.
    bool start();

    VpnStage stage() const { return providers.vpn().state().stage; }
    // Connected through the engine's reports, once a connection was asked for.
    bool reportConnected(const QString& address);
    QString describe() const;

    std::unique_ptr<DesktopIntegration> desktop;
    int quits = 0;
    // The engine's stop requests when the app quit.
    int stopsAtQuit = -1;
};

// Shared by the desktop suites: the stand-in backend with a paid account whose device is
// registered, as after a first run, and the desktop's stand-in services.
class DesktopSuite {
public:
    // The services first: Qt asks about the tray once per process.
    explicit DesktopSuite(bool withTray);
    ~DesktopSuite();

    QString startError() const;
    // A fresh paid account in a fresh store.
    bool prepareAccount();
    std::unique_ptr<DesktopApp> start(const QStringList& languages = {QStringLiteral("en-US")});

    // Another window of another app takes the focus, so the app's window has none.
    bool focusElsewhere();

    // The notifications shown so far as "title | body".
    QStringList notices() const;

    DevbackendProcess& backend() { return *backend_; }
    DesktopServicesStandIn& services() { return services_; }

private:
    DesktopServicesStandIn services_;
    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<MemorySecureStore> store_;
    std::unique_ptr<QRasterWindow> elsewhere_;
};
