#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>

#include "connection_threads.h"
#include "pipe.h"

namespace zemora {
namespace {

// One served connection's place in the count; given back when the job that holds it is
// destroyed, whether it ran or not.
class ConnectionSlot {
public:
    explicit ConnectionSlot(std::shared_ptr<std::atomic<std::size_t>> count)
        : count_(std::move(count)) {
        ++*count_;
    }
    ConnectionSlot(ConnectionSlot&& other) noexcept : count_(std::move(other.count_)) {}
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ~ConnectionSlot() {
        if (count_) {
            --*count_;
        }
    }

private:
    std::shared_ptr<std::atomic<std::size_t>> count_;
};

}  // namespace

Status acceptClients(std::stop_token ctx, platform::PipeListener& listener,
                     std::shared_ptr<Tunnel> tunnel, Logf logf, ConnectionLimits limits) {
    // Ending ctx closes the listener, which makes the blocked accept below fail.
    const std::stop_callback closeOnStop(ctx, [&listener] { listener.close(); });
    ConnectionThreads threads;
    const auto served = std::make_shared<std::atomic<std::size_t>>(0);
    bool excessLogged = false;
    for (;;) {
        auto accepted = listener.accept();
        if (!accepted) {
            if (ctx.stop_requested()) {
                return {};
            }
            logf("accept: " + accepted.error().text);
            continue;
        }
        if (served->load() >= limits.maxConnections) {
            accepted->reset();  // closed unanswered
            if (!excessLogged) {
                logf("accept: too many clients, closing the excess");
                excessLogged = true;
            }
            continue;
        }
        excessLogged = false;
        try {
            threads.run([conn = std::move(*accepted), tunnel, logf, slot = ConnectionSlot(served),
                         deadline = limits.lineDeadline]() mutable {
                try {
                    handle(std::move(conn), *tunnel, logf, deadline);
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
