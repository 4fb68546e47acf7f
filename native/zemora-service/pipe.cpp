/*
 * Opens the platform's default pipe for one user, then blocks in the accept loop.
 */
#include "pipe.h"

#include <utility>

namespace zemora {

Status serve(std::stop_token ctx, std::shared_ptr<Tunnel> tunnel, const std::string& sid,
             Logf logf) {
    const auto name = platform::defaultPipeName();
    auto listener = platform::listenPipe(name, sid);
    if (!listener) {
        return fail("listening on " + name, listener.error());
    }
    logf("listening on " + name);
    // The loop borrows the listener by reference, so the local holding it must outlast the call.
    return acceptClients(std::move(ctx), **listener, std::move(tunnel), std::move(logf));
}

}  // namespace zemora
