#include "vpn/vpn_engine_factory_io.h"

#include "vpn/vpn_engine_windows.h"
#include "vpn/windows_pipe.h"

std::unique_ptr<VpnEngine> createPlatformVpnEngine(Clock& clock, const AppConfig& config) {
    // The same engine on every platform; only the channel underneath differs.
    return std::make_unique<WindowsVpnEngine>(
        ZemoraService(
            ServiceChannel(config.servicePipeName.toStdString(), zemora::defaultServiceAccount())),
        EgressProbe(config.ipEchoUrl, EgressProbe::defaultTimeout, config.extraTrustedCertificates),
        clock);
}
