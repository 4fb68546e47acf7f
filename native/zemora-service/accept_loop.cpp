#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "leader_followers.h"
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

// The leader's accept: the next client as a job that serves it, or no job for a failed
// accept and for a client beyond the cap (closed unanswered). Only the leader calls it, one
// call at a time, so its own state needs no lock.
class ClientTaker {
public:
    ClientTaker(std::stop_token ctx, platform::PipeListener& listener,
                std::shared_ptr<Tunnel> tunnel, Logf logf, ConnectionLimits limits)
        : ctx_(std::move(ctx)),
          listener_(listener),
          tunnel_(std::move(tunnel)),
          logf_(std::move(logf)),
          limits_(limits) {}

    LeaderFollowers::Job operator()() {
        auto accepted = listener_.accept();
        if (!accepted) {
            if (!ctx_.stop_requested()) {
                logf_("accept: " + accepted.error().text);
            }
            return {};
        }
        if (served_->load() >= limits_.maxConnections) {
            accepted->reset();  // closed unanswered
            if (!excessLogged_) {
                logf_("accept: too many clients, closing the excess");
                excessLogged_ = true;
            }
            return {};
        }
        excessLogged_ = false;
        return [conn = std::move(*accepted), tunnel = tunnel_, logf = logf_,
                slot = ConnectionSlot(served_), deadline = limits_.lineDeadline]() mutable {
            try {
                handle(std::move(conn), *tunnel, logf, deadline);
            } catch (const std::exception&) {
                // Out of memory for one client's line: that client's connection is lost, the
                // service goes on.
            }
        };
    }

private:
    std::stop_token ctx_;
    platform::PipeListener& listener_;
    std::shared_ptr<Tunnel> tunnel_;
    Logf logf_;
    ConnectionLimits limits_;
    std::shared_ptr<std::atomic<std::size_t>> served_ =
        std::make_shared<std::atomic<std::size_t>>(0);
    bool excessLogged_ = false;
};

}  // namespace

Status acceptClients(std::stop_token ctx, platform::PipeListener& listener,
                     std::shared_ptr<Tunnel> tunnel, Logf logf, ConnectionLimits limits) {
    if (ctx.stop_requested()) {
        return {};
    }
    LeaderFollowers threads(ClientTaker(ctx, listener, std::move(tunnel), logf, limits),
                            [logf](const std::exception& e) {
                                // No thread to accept while this client is served: it is
                                // closed unanswered.
                                logf(std::string("accept: cannot serve the client: ") + e.what());
                            });
    // Ending ctx stops the taking and closes the listener, which makes the leader's blocked
    // accept fail; then nobody accepts again.
    const std::stop_callback closeOnStop(ctx, [&] {
        threads.stopTaking();
        listener.close();
    });
    try {
        threads.start();
    } catch (const std::exception& e) {
        return fail(std::string("starting the accept thread: ") + e.what());
    }
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait(lock, ctx, [] { return false; });
    lock.unlock();
    // The listener is not used once this returns: the caller may close and destroy it.
    threads.stop();
    return {};
}

}  // namespace zemora
