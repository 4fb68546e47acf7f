#pragma once

#include <string_view>

#include "config_checker.h"
#include "error.h"

namespace zemora {

// Reads a tunnel configuration (without changing it) and refuses one that would let whoever
// sent it act as the service's account, or open the tunnel's controls to the machine:
//   - a file or folder outside the tunnel program's working directory (the state directory)
//     in any key that the program reads or writes;
//   - an outbound or endpoint type that runs another program, one not on the list of known
//     types, or a key that names a program to run;
//   - an inbound or a control API listening on an address other than loopback, or the
//     control API without a secret (a web page on the machine could drive it).
// The error is "unsafe config: <key path>: <reason>", the key path as in
// "route.rule_set[0].path". Keys it does not know pass. Of a repeated key every occurrence
// is checked; where a decision needs the key's value (an inbound's type, whether the control
// API has a secret) the last one counts, as in the tunnel program.
Status validateTunnelConfig(std::string_view config);

// validateTunnelConfig's checks, giving the configuration that passes them as a CheckedConfig.
Result<CheckedConfig> checkTunnelConfig(std::string_view config);

}  // namespace zemora
