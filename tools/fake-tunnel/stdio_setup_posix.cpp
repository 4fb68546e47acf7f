#include <csignal>

#include "stdio_setup.h"

namespace fake_tunnel {

void prepareStdio() {
    // The service closes a stream after an over-long line; the stand-in keeps running then.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace fake_tunnel
