// Every reader of a backend reply's models, over the same bytes: Me (with MeDevices and
// MeFreePlan), OtpStart, the server list, DevicesResponse, FreePlanStart, AppUpdateInfo,
// RedeemOutcome and the tunnel configuration.

#include <QDateTime>

#include "api/account_models.h"
#include "api/service_models.h"
#include "api/tunnel_config.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Passed on unparsed, but only when it is one JSON object: the decoder of the other
    // replies must agree that it is.
    expectReadOrRefused([&] {
        const TunnelConfig config = TunnelConfig::fromBytes(bytes);
        require(replyObject(data, size).has_value());
        (void)config;
    });

    const std::optional<QJsonObject> reply = replyObject(data, size);
    if (!reply) {
        return 0;
    }
    expectReadOrRefused([&] {
        const Me me = Me::fromJson(*reply);
        require(!me.entitled() || me.status == SubscriptionStatus::active ||
                (me.freePlan && me.freePlan->active));
        if (me.freePlan) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // Exhausted and renewable exclude each other.
            require(!(me.freePlan->exhausted(now) && me.freePlan->renewable(now)));
        }
    });
    expectReadOrRefused([&] { (void)OtpStart::fromJson(*reply); });
    expectReadOrRefused([&] {
        for (const ServerInfo& server : ServerInfo::listFromJson(*reply)) {
            const QString flag = server.flagEmoji();
            require(flag == QStringLiteral("🌐") || flag.size() == 4);
        }
    });
    expectReadOrRefused([&] { (void)DevicesResponse::fromJson(*reply); });
    expectReadOrRefused([&] { (void)FreePlanStart::fromJson(*reply); });
    expectReadOrRefused([&] { (void)AppUpdateInfo::fromJson(*reply); });
    expectReadOrRefused([&] { (void)RedeemOutcome::fromJson(*reply); });
    return 0;
}
