#pragma once

namespace zemora::platform {

// The unit written by install sets this variable to this value in the service's
// environment. Together with systemd's own INVOCATION_ID it tells the service host's start
// from a console run, where neither is set by accident.
inline constexpr const char* kServiceManagerVariable = "ZEMORA_SERVICE_MANAGER";
inline constexpr const char* kServiceManagerValue = "systemd";

// Set by systemd for every process it starts as part of a unit.
inline constexpr const char* kInvocationIdVariable = "INVOCATION_ID";

}  // namespace zemora::platform
