/*
 * Carries the service from its first status report to its last. execute() takes the SID from the
 * process arguments, runs the serve function on a second thread and answers control requests on
 * the calling one. Both threads meet in HostEvents: the server's result is pushed there and read
 * by the same loop that reads the control requests.
 */
#include "service_handler.h"

#include <thread>
#include <utility>
#include <variant>

namespace zemora {

Result<std::string> sidFromImagePath(std::span<const std::string> processArgs) {
    // The size is tested first, so {"program", "run"} fails here without element 2 being read.
    if (processArgs.size() > 2 && processArgs[1] == "run") {
        return processArgs[2];
    }
    return fail(kMissingRunArguments);
}

ServiceHandler::ServiceHandler(std::shared_ptr<Tunnel> tunnel, Logf logf, ServeFunction serve,
                               std::vector<std::string> processArgs)
    : tunnel_(std::move(tunnel)),
      logf_(std::move(logf)),
      serve_(std::move(serve)),
      processArgs_(std::move(processArgs)) {}

ExecuteResult ServiceHandler::stopped(const ReportStatus& report, std::uint32_t exitCode) {
    report({.state = ServiceState::Stopped, .acceptsStop = false, .exitCode = exitCode});
    return {.serviceSpecific = false, .exitCode = exitCode};
}

ExecuteResult ServiceHandler::execute(const std::vector<std::string>& /*startArgs*/,
                                      HostEvents& events, const ReportStatus& report) {
    report({.state = ServiceState::StartPending});
    const auto sid = sidFromImagePath(processArgs_);
    if (!sid) {
        logf_("refusing to start: " + sid.error().text);
        return stopped(report, 1);
    }

    std::stop_source ctx;
    // The token comes from ctx, not from the jthread's own stop source, so only ctx.request_stop()
    // reaches serve_. The SID is captured by value.
    std::jthread server([this, &events, token = ctx.get_token(), sid = *sid] {
        events.pushServerResult(serve_(token, tunnel_, sid, logf_));
    });
    report({.state = ServiceState::Running, .acceptsStop = true});
    const std::uint32_t exitCode = serveUntilStopped(events, report);
    // The server thread reaches events, which lives on the dispatcher's stack: it must have
    // ended before the manager hears "stopped" and the dispatcher returns.
    ctx.request_stop();
    server.join();
    return stopped(report, exitCode);
}

std::uint32_t ServiceHandler::serveUntilStopped(HostEvents& events, const ReportStatus& report) {
    for (;;) {
        auto event = events.next();
        if (auto* result = std::get_if<Status>(&event)) {
            // The server ends on its own only when it cannot listen, before any tunnel ran.
            if (!*result) {
                logf_("pipe server stopped: " + result->error().text);
            }
            // Reached with or without an error in the result: a server that ends before a stop
            // request gives exit code 1.
            return 1;
        }
        const auto& request = std::get<ControlRequest>(event);
        switch (request.code) {
            case kControlInterrogate:
                report(request.current);
                break;
            case kControlStop:
            case kControlShutdown:
                // Goes out before tunnel_->stop(), so the manager hears of the stop however long
                // that call takes; acceptsStop falls back to false.
                report({.state = ServiceState::StopPending});
                tunnel_->stop();
                return 0;
            default:
                logf_("unexpected control request " + std::to_string(request.code));
                break;
        }
    }
}

}  // namespace zemora
