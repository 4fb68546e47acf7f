#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "client_session.h"
#include "connection_registry.h"
#include "leader_followers.h"
#include "line_reader.h"
#include "pipe.h"

namespace zemora {
namespace {

// What the listener gives back: only sessions are ever held.
std::unique_ptr<ClientSession> asSession(std::unique_ptr<platform::PipeListener::Waiting> held) {
    return std::unique_ptr<ClientSession>(static_cast<ClientSession*>(held.release()));
}

// The leader's accept: the next client, newly connected or held by the listener between its
// lines, as a job that serves it, or no job when there is nothing to wait for: a failed
// accept, a client refused for want of a place (closed unanswered), a client answered on the
// spot and held again or gone. Only the leader calls it, one call at a time, so its own state
// needs no lock.
class ClientTaker {
public:
    ClientTaker(std::stop_token ctx, platform::PipeListener& listener,
                std::shared_ptr<Tunnel> tunnel, Logf logf, ConnectionLimits limits)
        : ctx_(std::move(ctx)),
          listener_(listener),
          tunnel_(std::move(tunnel)),
          logf_(std::move(logf)),
          lineDeadline_(limits.lineDeadline),
          registry_(limits.maxConnections),
          largeBuffers_(std::make_shared<LineBufferPool>(LineReader::kMaxLine)) {}

    LeaderFollowers::Job operator()() {
        auto arrival = listener_.next();
        if (!arrival) {
            if (!ctx_.stop_requested()) {
                logf_("accept: " + arrival.error().text);
            }
            return {};
        }
        if (arrival->returning) {
            return proceed(asSession(std::move(arrival->returning)));
        }
        auto admission = registry_.admit(std::move(arrival->newcomer));
        if (!admission.place) {
            logOnce(refusalLogged_, "accept: too many clients, closing the excess");
            return {};
        }
        if (admission.evicted) {
            logOnce(evictionLogged_, "accept: too many clients, closing the longest idle ones");
        } else {
            refusalLogged_ = evictionLogged_ = false;
        }
        return proceed(std::make_unique<ClientSession>(std::move(*admission.place), lineDeadline_,
                                                       largeBuffers_));
    }

private:
    // Answers on the spot what session has sent and is answered at once; then the listener
    // holds it until it sends again, or a thread serves it, or it is over and closes here.
    LeaderFollowers::Job proceed(std::unique_ptr<ClientSession> session) {
        switch (session->answerArrived(*tunnel_, logf_)) {
            case ClientSession::Progress::Over:
                return {};
            case ClientSession::Progress::WaitsForInput:
                session = asSession(listener_.hold(std::move(session)));
                if (!session) {
                    return {};
                }
                break;
            case ClientSession::Progress::NeedsAThread:
                break;
        }
        return [session = std::move(session), tunnel = tunnel_, logf = logf_]() {
            try {
                session->serve(*tunnel, logf);
            } catch (const std::exception&) {
                // Out of memory for one client's line: that client's connection is lost, the
                // service goes on.
            }
        };
    }

    void logOnce(bool& logged, const std::string& message) {
        if (!logged) {
            logf_(message);
            logged = true;
        }
    }

    std::stop_token ctx_;
    platform::PipeListener& listener_;
    std::shared_ptr<Tunnel> tunnel_;
    Logf logf_;
    std::chrono::milliseconds lineDeadline_;
    ConnectionRegistry registry_;
    // Shared with the sessions, which may outlive this loop.
    std::shared_ptr<LineBufferPool> largeBuffers_;
    // Whether this spell of a full registry has been logged, per outcome.
    bool refusalLogged_ = false;
    bool evictionLogged_ = false;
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
