#pragma once

#include <optional>
#include <string>

namespace fake_tunnel {

// Who the stand-in runs as, for the tests of how the service starts the tunnel program: on
// Linux "uid U gid G groups …, capabilities effective E permitted P bounding B ambient A,
// no_new_privs N" from the kernel's own account of the process (hexadecimal capability
// masks as the kernel prints them); nullopt where the platform has no such account.
std::optional<std::string> processIdentity();

}  // namespace fake_tunnel
