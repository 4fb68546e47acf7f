// The stand-in for the vendor backend, the IP-echo service and the update server: plain HTTP
// or HTTPS on loopback, everything in memory, with /test/ controls for the app's tests and the
// demo.

#include <httplib.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "account_routes.h"
#include "backend_state.h"
#include "device_routes.h"
#include "echo_routes.h"
#include "email_routes.h"
#include "event_log.h"
#include "http_replies.h"
#include "listen_socket.h"
#include "options.h"
#include "plan_routes.h"
#include "reply_faults.h"
#include "router.h"
#include "site_routes.h"
#include "termination_signal.h"
#include "test_routes.h"
#include "tls_server.h"
#include "tunnel_routes.h"
#include "update_routes.h"

using namespace zemora::devbackend;

namespace {

constexpr std::size_t kWorkerThreads = 16;
// Request bodies are small JSON objects; anything far larger is refused with 413.
constexpr std::size_t kMaxRequestBody = 1024 * 1024;

// Has to run before the port is bound, because httplib applies the socket options while it creates
// the listening socket. The handlers keep a reference to log, so log must outlive them.
void configureServer(httplib::Server& server, EventLog& log) {
    // Delayed answers hold a worker each, so keep enough for a test's parallel requests.
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server.set_payload_max_length(kMaxRequestBody);
    server.set_socket_options(exclusiveListenSocketOptions);
    server.set_logger([&log](const httplib::Request& req, const httplib::Response& res) {
        log.line(req.method + " " + req.target + " " + std::to_string(res.status));
    });
    server.set_exception_handler(
        [&log](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
            // Rethrowing gives access to the exception's text. Something thrown that is not a
            // std::exception keeps this default; the detail goes to the log, while the caller gets
            // only internal_error.
            std::string what = "unknown failure";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log.line("error in " + req.method + " " + req.path + ": " + what);
            sendError(res, 500, "internal_error");
        });
}

// The router carries the override queue and the journal; the two test installers get the bare
// server instead. The router is gone when this returns, so a handler must not keep a reference to
// it.
void installRoutes(httplib::Server& server, BackendState& state,
                   const std::optional<TlsSettings>& tls) {
    Router router(server, state.overrides, state.journal);
    installTestRoutes(server, state);
    installTlsTestRoute(server, tls);
    installAccountRoutes(router, state);
    installEmailRoutes(router, state);
    installDeviceRoutes(router, state);
    installTunnelRoutes(router, state);
    installPlanRoutes(router, state);
    installUpdateRoutes(router, state);
    installEchoRoutes(router);
    installSiteRoutes(router);
    // Stays last: httplib tries handlers in the order they were added, so a catch-all placed
    // earlier would hide the routes after it.
    router.addNotFoundFallback();
}

}  // namespace

// Ends with 2 for a bad command line or a refused address, 1 when a step fails at run time, and 0
// for help, a written authority or an ordinary stop.
int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        std::cerr << "zemora-devbackend: " << *problem << "\n\n" << usageText();
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    // Comes before the loopback check because parseOptions accepts this option without --listen:
    // the host may then be empty, which isLoopbackHost would refuse.
    if (options.makeAuthorityFolder) {
        try {
            writeTestAuthority(*options.makeAuthorityFolder);
        } catch (const std::exception& failure) {
            std::cerr << "zemora-devbackend: " << failure.what() << "\n";
            return 1;
        }
        return 0;
    }
    if (!options.allowNonLoopback && !isLoopbackHost(options.host)) {
        std::cerr << "zemora-devbackend: refusing to listen on " << options.host
                  << ": its /test/ controls would be open to the network; use a loopback "
                     "address or add --allow-non-loopback\n";
        return 2;
    }

    EventLog log(std::cout);
    BackendState state(log, BackendSettings{options.otp, options.update});
    // Shared with the signal thread, which may outlive main's scope by a moment.
    std::shared_ptr<httplib::Server> server;
    try {
        server = makeServer(options.tls);
    } catch (const std::exception& failure) {
        std::cerr << "zemora-devbackend: cannot serve HTTPS: " << failure.what() << "\n";
        return 1;
    }
    configureServer(*server, log);
    installRoutes(*server, state, options.tls);
    onTerminationSignal([server] {
        // The signal can come between binding and the accept loop's start, when stop() would
        // do nothing yet.
        while (!server->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // listen_after_bind() joins its workers before it returns, so answers still being held
        // have to be let go or main would wait for them.
        releaseFaultyAnswers();
        server->stop();
    });

    int port = options.port;
    // For port 0 the condition also stores the port the system picked, or a negative number on
    // failure. options.port keeps the requested value, which the error text shows.
    bool bound = port == 0 ? (port = server->bind_to_any_port(options.host)) > 0
                           : server->bind_to_port(options.host, port);
    if (!bound) {
        std::cerr << "zemora-devbackend: cannot listen on " << options.host << ":" << options.port
                  << "\n";
        return 1;
    }
    // Printed before any other log line so that a script can read it first. The socket already
    // listens after binding, so a client connecting now waits in the backlog until the accept loop
    // starts.
    if (options.printPort) {
        log.line("PORT=" + std::to_string(port));
    }
    std::string shownHost =
        options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    log.line(std::string("listening on ") + (options.tls ? "https://" : "http://") + shownHost +
             ":" + std::to_string(port));
    // Seeding logs the prepaid codes, so it follows the PORT line; it precedes the accept loop so
    // that the first request finds the state filled.
    state.seed();

    bool served = server->listen_after_bind();
    log.line(served ? "stopped" : "the server failed");
    return served ? 0 : 1;
}
