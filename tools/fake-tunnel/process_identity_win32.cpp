#include "process_identity.h"

namespace fake_tunnel {

// The Windows tunnel program keeps the service's SYSTEM account; its job's limits are
// shown by what it may not do, not by a line.
std::optional<std::string> processIdentity() {
    return std::nullopt;
}

}  // namespace fake_tunnel
