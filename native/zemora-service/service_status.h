#pragma once

#include <cstdint>

namespace zemora {

// The states a service passes through, as the service manager knows them.
enum class ServiceState {
    Stopped,
    StartPending,
    StopPending,
    Running,
    ContinuePending,
    PausePending,
    Paused,
};

// One status report of the service host. Check points and wait hints are always 0, so they
// are not carried.
struct ServiceStatus {
    ServiceState state = ServiceState::Stopped;
    // Whether the stop and the shutdown requests are accepted (nothing else ever is).
    bool acceptsStop = false;
    // The exit code reported with Stopped; never service-specific.
    std::uint32_t exitCode = 0;

    bool operator==(const ServiceStatus&) const = default;
};

// Control request numbers, those of the Windows service manager; the Linux host maps its
// signals onto them.
inline constexpr std::uint32_t kControlStop = 1;
inline constexpr std::uint32_t kControlInterrogate = 4;
inline constexpr std::uint32_t kControlShutdown = 5;

// A control request as the dispatcher delivers it, with the status reported last.
struct ControlRequest {
    std::uint32_t code = 0;
    ServiceStatus current{};
};

}  // namespace zemora
