#include <exception>
#include <utility>

#include "line_reader.h"
#include "pipe.h"

namespace zemora {
namespace {

const std::string& malformedReply() {
    static const std::string reply = Response{.error = "malformed request"}.encode();
    return reply;
}

}  // namespace

Response respond(const Request& request, Tunnel& tunnel, const Logf& logf) {
    if (request.op == "start") {
        if (request.config.empty()) {
            return {.error = "start requires a config"};
        }
        // The configuration was checked while the line was decoded: a refusal is answered
        // like any other failed start.
        const auto& checked = *request.checkedConfig;
        const auto started =
            checked ? tunnel.start(*checked) : Status(std::unexpected(checked.error()));
        if (!started) {
            logf("start failed: " + started.error().text);
            return {.error = started.error().text};
        }
        logf("tunnel started");
        return {.ok = true};
    }
    if (request.op == "stop") {
        tunnel.stop();
        logf("tunnel stopped");
        return {.ok = true};
    }
    if (request.op == "status") {
        const auto state = tunnel.running();
        // Taken after the running test, under the ring's own lock: the two may describe
        // slightly different moments.
        return {.ok = true,
                .running = state.running,
                .pid = state.pid,
                .log = tunnel.logs().snapshot()};
    }
    return {.error = "unknown op " + request.op};
}

namespace {

// Answers the request lines of conn until reading ends. place, when there is one, is told
// when the connection waits for a line and when it answers one.
void serveLines(platform::PipeConnection& conn, ConnectionRegistry::Place* place, Tunnel& tunnel,
                const Logf& logf, std::chrono::milliseconds lineDeadline,
                LineBufferPool* largeBuffers) {
    LineReader reader(conn, lineDeadline, largeBuffers);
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
        const std::string reply =
            request ? respond(*request, tunnel, logf).encode() : malformedReply();
        if (place != nullptr) {
            place->replying();
        }
        if (!conn.writeAll(reply) && request) {
            return;
        }
    }
}

}  // namespace

void handle(std::unique_ptr<platform::PipeConnection> conn, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline) {
    serveLines(*conn, nullptr, tunnel, logf, lineDeadline, nullptr);
    // The connection closes as conn goes out of scope.
}

void handle(ConnectionRegistry::Place place, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline, LineBufferPool* largeBuffers) {
    serveLines(place.connection(), &place, tunnel, logf, lineDeadline, largeBuffers);
    // The connection closes as the place is left.
}

}  // namespace zemora
