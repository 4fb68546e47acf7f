#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>

#include "core/clock.h"
#include "vpn/egress_probe.h"
#include "vpn/vpn_engine.h"
#include "vpn/zemora_service.h"

// Drives the tunnel service and verifies the tunnel from the outside: once the service has
// started the tunnel program, it checks that the program runs, asks the IP-echo service for
// the address the machine is seen from, and keeps watching both while the tunnel is meant
// to be up.
//
// Verification runs span waits, so each carries the generation it was started for and gives
// up after any wait once the generation has moved on; stop, an accepted start, a tunnel found
// down or a failed status check move it on.
class WindowsVpnEngine final : public VpnEngine {
    Q_OBJECT

public:
    WindowsVpnEngine(ZemoraService service, EgressProbe probe, Clock& clock,
                     QObject* parent = nullptr);

    QCoro::Task<bool> prepare() override;
    QCoro::Task<> start(TunnelConfig config) override;
    QCoro::Task<> stop() override;
    QCoro::Task<bool> adopt() override;
    QCoro::Task<QString> serviceReport() override;

    static constexpr std::chrono::milliseconds startupWait{1200};
    static constexpr std::chrono::seconds reprobeInterval{60};
    static constexpr std::chrono::seconds livenessInterval{5};
    // The wait after the count-th failed probe in a row (counting from 0): 5, 10, 20, 30 s.
    static std::chrono::seconds noInternetWait(int failures);

private:
    using Generation = std::uint64_t;

    QCoro::Task<> _verify(Generation generation);
    // From `verifying` on: the egress probes and the watched waits between them.
    QCoro::Task<> _watch(Generation generation);
    // Waits `duration`, a second at a time, checking liveness every fifth second. Answers
    // false when the run ended meanwhile (generation moved on or tunnel found down).
    QCoro::Task<bool> _watchedWait(std::chrono::milliseconds duration, Generation generation);
    // Whether the tunnel program still runs; when it does not, the run ends here and the
    // reason is reported, unless a stop is under way.
    QCoro::Task<bool> _checkLiveness(Generation generation);
    // The service's status; none with `failure` set when the exchange failed.
    QCoro::Task<std::optional<ServiceStatus>> _askStatus(std::exception_ptr& failure);
    void _emit(VpnStage stage, std::optional<QString> egressIp = std::nullopt,
               std::optional<QString> message = std::nullopt);

    ZemoraService service_;
    EgressProbe probe_;
    Clock& clock_;
    Generation generation_ = 0;
    bool stopping_ = false;
};
