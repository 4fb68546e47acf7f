#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "error.h"
#include "log.h"
#include "platform/pipe_listener.h"
#include "request.h"
#include "response.h"
#include "tunnel.h"

namespace zemora {

// The control channel's server: creates the channel for the one allowed user (sid), logs
// "listening on <name>" and serves clients until ctx ends; then it returns without error.
// Fails with "listening on <name>: <system's text>" when the channel cannot be created.
Status serve(std::stop_token ctx, std::shared_ptr<Tunnel> tunnel, const std::string& sid,
             Logf logf);

// serve's accept loop over a listener that is already open: each client gets a thread of its
// own running handle() (ConnectionThreads; a thread is reused once its client has gone). The
// threads are detached and share ownership of the tunnel and the log function, so a client
// still connected when serving ends cannot outlive them.
Status acceptClients(std::stop_token ctx, platform::PipeListener& listener,
                     std::shared_ptr<Tunnel> tunnel, Logf logf);

// Serves one connection, one reply line per request line, in order, then closes it.
void handle(std::unique_ptr<platform::PipeConnection> conn, Tunnel& tunnel, const Logf& logf);

// What one well-formed request does and the reply it gets.
Response respond(const Request& request, Tunnel& tunnel, const Logf& logf);

}  // namespace zemora
