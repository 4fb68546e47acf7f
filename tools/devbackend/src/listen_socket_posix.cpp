/*
 * Sets SO_REUSEADDR alone; SO_REUSEPORT is left out because it permits port sharing.
 */
#include <sys/socket.h>

#include "listen_socket.h"

namespace zemora::devbackend {

void exclusiveListenSocketOptions(socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace zemora::devbackend
