#include <exception>
#include <utility>

#include "connection_threads.h"
#include "pipe.h"

namespace zemora {

Status acceptClients(std::stop_token ctx, platform::PipeListener& listener,
                     std::shared_ptr<Tunnel> tunnel, Logf logf) {
    // Ending ctx closes the listener, which makes the blocked accept below fail.
    const std::stop_callback closeOnStop(ctx, [&listener] { listener.close(); });
    ConnectionThreads threads;
    for (;;) {
        auto accepted = listener.accept();
        if (!accepted) {
            if (ctx.stop_requested()) {
                return {};
            }
            logf("accept: " + accepted.error().text);
            continue;
        }
        try {
            threads.run([conn = std::move(*accepted), tunnel, logf]() mutable {
                try {
                    handle(std::move(conn), *tunnel, logf);
                } catch (const std::exception&) {
                    // Out of memory for one client's line: that client's connection is lost,
                    // the service goes on.
                }
            });
        } catch (const std::exception& e) {
            // No thread for this client: its connection is closed unanswered.
            logf(std::string("accept: cannot serve the client: ") + e.what());
        }
    }
}

}  // namespace zemora
