#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "api/service_models.h"
#include "core/clock.h"
#include "core/config.h"
#include "state/app_version.h"
#include "state/async_value.h"

class AppRouter;
class BffClient;
class InstallerHost;
class LocaleController;
class SecureStore;
class SessionNotifier;
class VpnEngine;
class VpnNotifier;
class UpdateNotifier;

// The app's shared objects and state holders. Each is built the first time it is read and
// the same one is handed to every later reader; nothing is built before it is needed. Made
// once by the entry point and passed down; tests make their own with their own store,
// clock, engine and backend address.
class Providers {
public:
    using EngineFactory = std::function<std::unique_ptr<VpnEngine>()>;

    // Without `engineFactory` the platform's engine is made (createPlatformVpnEngine).
    Providers(SecureStore& store, Clock& clock, AppConfig config, EngineFactory engineFactory = {},
              AppInfo appInfo = appInfoOfThisBuild());
    Providers(const Providers&) = delete;
    Providers& operator=(const Providers&) = delete;
    ~Providers();

    BffClient& bffClient();
    VpnEngine& vpnEngine();
    VpnNotifier& vpn();
    // Starts the start-up check of the stored identity when first read.
    SessionNotifier& session();
    LocaleController& locale();
    // The app's navigation; it follows the session, which it brings into being.
    AppRouter& router();
    // The app's updates; the installer runs through the host (see setInstallerHost).
    UpdateNotifier& update();
    // Replaces the host that runs update installers and ends the app (by default
    // ProcessInstallerHost); only before update() is first read.
    void setInstallerHost(std::unique_ptr<InstallerHost> host);
    // The server locations; computed on first watch, again when invalidated.
    AsyncValue<QList<ServerInfo>>& servers();
    AsyncValue<QString>& appVersion();
    // The account's devices, released when unwatched: watchers share the value while any of
    // them holds it; once the last lets go it is dropped, and the next watcher fetches the
    // list anew.
    std::shared_ptr<AsyncValue<DevicesResponse>> devices();

    const AppConfig& config() const { return config_; }
    Clock& clock() { return clock_; }

private:
    SecureStore& store_;
    Clock& clock_;
    AppConfig config_;
    EngineFactory engineFactory_;
    AppInfo appInfo_;

    // Declared in build order, so that each goes before what it was built from.
    std::unique_ptr<BffClient> bffClient_;
    std::unique_ptr<VpnEngine> vpnEngine_;
    std::unique_ptr<VpnNotifier> vpn_;
    // After the VPN holder, which it reaches when signing out, so that it goes first.
    std::unique_ptr<SessionNotifier> session_;
    std::unique_ptr<LocaleController> locale_;
    std::unique_ptr<InstallerHost> installerHost_;
    // After the VPN holder and the installer host, which it uses, so that it goes first.
    std::unique_ptr<UpdateNotifier> update_;
    std::unique_ptr<AsyncValue<QList<ServerInfo>>> servers_;
    std::unique_ptr<AsyncValue<QString>> appVersion_;
    std::weak_ptr<AsyncValue<DevicesResponse>> devices_;
    // Last: it listens to the session, so it must go before it.
    std::unique_ptr<AppRouter> router_;
};
