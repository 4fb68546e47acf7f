#pragma once

#include <httplib.h>

namespace zemora::devbackend {

// Socket options for the listening socket: a quick restart may reuse the address, but a
// second server may not share a port that one already listens on (tests would then reach
// either of them at random).
void exclusiveListenSocketOptions(socket_t socket);

}  // namespace zemora::devbackend
