#include "client_session.h"

#include <utility>

#include "pipe.h"

namespace zemora {
namespace {

const std::string& malformedReply() {
    static const std::string reply = Response{.error = "malformed request"}.encode();
    return reply;
}

// A start writes the configuration and starts the tunnel program, a stop waits for it to be
// killed: both may take a while. Everything else is answered from memory. A status may wait
// for a start's lock, for as long as the start writes its file.
bool takesTime(const Request& request) {
    return request.op == "start" || request.op == "stop";
}

}  // namespace

std::string replyTo(const std::optional<Request>& request, Tunnel& tunnel, const Logf& logf) {
    return request ? respond(*request, tunnel, logf).encode() : malformedReply();
}

void serveLines(LineReader& reader, platform::PipeConnection& conn,
                ConnectionRegistry::Place* place, Tunnel& tunnel, const Logf& logf) {
    for (;;) {
        if (place != nullptr && reader.needsInput()) {
            place->waitingForLine();
        }
        const auto line = reader.next();
        if (!line) {
            return;  // an over-long or overdue line gets no reply
        }
        if (place != nullptr && !place->answering()) {
            // Cancelled for a newcomer while the line's last bytes arrived: it is dropped as
            // if it had come a moment later.
            return;
        }
        const auto request = decodeRequest(*line);
        const std::string reply = replyTo(request, tunnel, logf);
        if (place != nullptr) {
            place->replying();
        }
        if (!conn.writeAll(reply) && request) {
            return;
        }
    }
}

ClientSession::ClientSession(ConnectionRegistry::Place place,
                             std::chrono::milliseconds lineDeadline,
                             std::shared_ptr<LineBufferPool> largeBuffers)
    : place_(std::move(place)),
      largeBuffers_(std::move(largeBuffers)),
      reader_(place_.connection(), lineDeadline, largeBuffers_.get()) {}

ClientSession::Progress ClientSession::answerArrived(Tunnel& tunnel, const Logf& logf) {
    auto& conn = connection();
    for (int answered = 0; answered < kLinesAtOnce; ++answered) {
        if (reader_.needsInput()) {
            place_.waitingForLine();
            if (answered > 0 && !reader_.holdsPartialLine()) {
                // The line just answered came alone, as the app's do: what the client sends
                // next, if anything, wakes the listener's watch; reading again now would
                // almost always find nothing.
                return Progress::WaitsForInput;
            }
        }
        const auto line = reader_.nextArrived();
        if (!line) {
            if (!reader_.wouldWait()) {
                return Progress::Over;
            }
            // A line under way has a deadline, which only a waiting read keeps.
            return reader_.holdsPartialLine() ? Progress::NeedsAThread : Progress::WaitsForInput;
        }
        if (!place_.answering()) {
            return Progress::Over;  // cancelled for a newcomer: see serveLines()
        }
        auto request = decodeRequest(*line);
        if (request && takesTime(*request)) {
            pending_ = std::move(request);
            return Progress::NeedsAThread;
        }
        const std::string reply = replyTo(request, tunnel, logf);
        place_.replying();
        const auto sent = conn.writeWhatFits(reply);
        if (!sent) {
            if (request) {
                return Progress::Over;
            }
            continue;  // as in serveLines(): a malformed line's lost reply ends nothing
        }
        if (*sent < reply.size()) {
            unsent_ = reply.substr(*sent);
            unsentEndsOnFailure_ = request.has_value();
            return Progress::NeedsAThread;
        }
    }
    return Progress::NeedsAThread;
}

void ClientSession::serve(Tunnel& tunnel, const Logf& logf) {
    auto& conn = connection();
    if (pending_) {
        const std::string reply = replyTo(pending_, tunnel, logf);
        pending_.reset();
        place_.replying();
        if (!conn.writeAll(reply)) {
            return;
        }
    } else if (!unsent_.empty()) {
        const std::string rest = std::exchange(unsent_, {});
        if (!conn.writeAll(rest) && unsentEndsOnFailure_) {
            return;
        }
    }
    serveLines(reader_, conn, &place_, tunnel, logf);
}

}  // namespace zemora
