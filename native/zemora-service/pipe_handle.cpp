#include <exception>
#include <utility>

#include "client_session.h"
#include "line_reader.h"
#include "pipe.h"

namespace zemora {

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

void handle(std::unique_ptr<platform::PipeConnection> conn, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline) {
    LineReader reader(*conn, lineDeadline);
    serveLines(reader, *conn, nullptr, tunnel, logf);
    // The connection closes as conn goes out of scope.
}

void handle(ConnectionRegistry::Place place, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline, std::shared_ptr<LineBufferPool> largeBuffers) {
    ClientSession(std::move(place), lineDeadline, std::move(largeBuffers)).serve(tunnel, logf);
}

}  // namespace zemora
