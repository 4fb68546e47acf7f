/*
 * Builds the app's shared objects on demand: an accessor makes its object on the first call, first
 * calling the accessors of whatever that object needs, and later calls return the stored one.
 * Reading one holder can therefore bring a whole chain into being, as the router does with the
 * session and its client. The checks take no lock, so calls must not overlap across threads.
 */
#include "state/providers.h"

#include <QDir>
#include <stdexcept>

#include "api/bff_client.h"
#include "router/app_router.h"
#include "state/installer_host.h"
#include "state/locale_controller.h"
#include "state/process_installer_host.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"
#include "vpn/vpn_engine.h"
#include "vpn/vpn_engine_factory_io.h"

// `store` and `clock` are kept by reference and must outlive this object.
Providers::Providers(SecureStore& store, Clock& clock, AppConfig config,
                     EngineFactory engineFactory, AppInfo appInfo)
    : store_(store),
      clock_(clock),
      config_(std::move(config)),
      engineFactory_(std::move(engineFactory)),
      appInfo_(std::move(appInfo)) {}

// Defined here because the header only forward-declares the held types, and unique_ptr needs them
// complete to delete them.
Providers::~Providers() = default;

BffClient& Providers::bffClient() {
    if (!bffClient_) {
        BffClientOptions options;
        options.extraTrustedCertificates = config_.extraTrustedCertificates;
        bffClient_ = std::make_unique<BffClient>(store_, config_.bffBaseUrl, std::move(options));
    }
    return *bffClient_;
}

VpnEngine& Providers::vpnEngine() {
    if (!vpnEngine_) {
        // The factory must not return null: the result is dereferenced below.
        vpnEngine_ = engineFactory_ ? engineFactory_() : createPlatformVpnEngine(clock_, config_);
    }
    return *vpnEngine_;
}

VpnNotifier& Providers::vpn() {
    if (!vpn_) {
        // The two accessors may run in either order; teardown follows the order of the members,
        // not of these calls.
        vpn_ = std::make_unique<VpnNotifier>(vpnEngine(), bffClient(), store_);
    }
    return *vpn_;
}

SessionNotifier& Providers::session() {
    if (!session_) {
        // The VPN holder is reached only when the session needs it, not built with it.
        session_ = std::make_unique<SessionNotifier>(bffClient(),
                                                     [this]() -> VpnNotifier& { return vpn(); });
    }
    return *session_;
}

LocaleController& Providers::locale() {
    if (!locale_) {
        locale_ = std::make_unique<LocaleController>(store_);
    }
    return *locale_;
}

void Providers::setInstallerHost(std::unique_ptr<InstallerHost> host) {
    // The update holder keeps a reference to the host it was made with.
    if (update_) {
        throw std::logic_error("the installer host is set after the update holder was made");
    }
    // A null host is accepted here; update() then makes the default one.
    installerHost_ = std::move(host);
}

UpdateNotifier& Providers::update() {
    if (!update_) {
        if (!installerHost_) {
            installerHost_ = std::make_unique<ProcessInstallerHost>();
        }
        // The VPN holder is reached only when an installer is about to run.
        update_ = std::make_unique<UpdateNotifier>(
            bffClient(), appInfo_.buildNumber, clock_, *installerHost_,
            [this]() -> VpnNotifier& { return vpn(); }, QDir::tempPath());
    }
    return *update_;
}

AsyncValue<QList<ServerInfo>>& Providers::servers() {
    if (!servers_) {
        BffClient& client = bffClient();
        servers_ = std::make_unique<AsyncValue<QList<ServerInfo>>>(
            [&client] { return client.servers(); }, clock_);
    }
    return *servers_;
}

std::shared_ptr<AsyncValue<DevicesResponse>> Providers::devices() {
    if (auto watched = devices_.lock()) {
        return watched;
    }
    BffClient& client = bffClient();
    auto fresh = std::make_shared<AsyncValue<DevicesResponse>>(
        [&client] { return client.listDevices(); }, clock_);
    // Only a weak reference is kept, so `fresh` must hold the value until the caller has it.
    // Watchers must let go before this object ends, as the value uses its client.
    devices_ = fresh;
    return fresh;
}

AsyncValue<QString>& Providers::appVersion() {
    if (!appVersion_) {
        appVersion_ = std::make_unique<AsyncValue<QString>>(
            [info = appInfo_]() -> QCoro::Task<QString> { co_return appVersionText(info); },
            clock_);
    }
    return *appVersion_;
}

AppRouter& Providers::router() {
    if (!router_) {
        // Fetched before the router is made, since both the state callback and the connection need
        // it; a first read here also starts the session's start-up check.
        SessionNotifier& session = this->session();
        router_ = std::make_unique<AppRouter>([&session] { return session.state(); });
        // Every newly published session state runs the redirect again.
        QObject::connect(&session, &SessionNotifier::stateChanged, router_.get(),
                         &AppRouter::refresh);
    }
    return *router_;
}
