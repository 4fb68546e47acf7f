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

void handle(std::unique_ptr<platform::PipeConnection> conn, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline) {
    LineReader reader(*conn, lineDeadline);
    while (const auto line = reader.next()) {
        const auto request = decodeRequest(*line);
        if (!request) {
            (void)conn->writeAll(malformedReply());
            continue;
        }
        if (!conn->writeAll(respond(*request, tunnel, logf).encode())) {
            return;
        }
    }
    // The connection closes as conn goes out of scope; an over-long or overdue line gets no
    // reply.
}

}  // namespace zemora
