#include "state/providers.h"

#include "api/bff_client.h"
#include "state/locale_controller.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "vpn/vpn_engine.h"
#include "vpn/vpn_engine_factory_io.h"

Providers::Providers(SecureStore& store, Clock& clock, AppConfig config,
                     EngineFactory engineFactory, AppInfo appInfo)
    : store_(store),
      clock_(clock),
      config_(std::move(config)),
      engineFactory_(std::move(engineFactory)),
      appInfo_(std::move(appInfo)) {}

Providers::~Providers() = default;

BffClient& Providers::bffClient() {
    if (!bffClient_) {
        bffClient_ = std::make_unique<BffClient>(store_, config_.bffBaseUrl);
    }
    return *bffClient_;
}

VpnEngine& Providers::vpnEngine() {
    if (!vpnEngine_) {
        vpnEngine_ = engineFactory_ ? engineFactory_() : createPlatformVpnEngine(clock_, config_);
    }
    return *vpnEngine_;
}

VpnNotifier& Providers::vpn() {
    if (!vpn_) {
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
