#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "connection_limits.h"
#include "connection_registry.h"
#include "error.h"
#include "line_buffer_pool.h"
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

// serve's accept loop over a listener that is already open, run by a leader/follower pool
// (LeaderFollowers). The thread that accepts a client first answers what the client has sent
// and is answered at once (ClientSession), such as the app's status poll; a client with
// nothing more to say is then held by the listener, where it can be, until it sends again.
// Whatever may wait is served like handle() does, by the accepting thread after it has passed
// the accepting on to a waiting thread (or a new one). Serving threads are detached and share
// ownership of the tunnel and the log function, so a client still connected when serving ends
// cannot outlive them; the listener is no longer used once this returns, and the clients it
// holds close when it is destroyed.
//
// At most limits.maxConnections clients are served at once (ConnectionRegistry). A client
// beyond them takes the place of the connection that has waited longest for its request
// line, which is closed unanswered; "accept: too many clients, closing the longest idle ones"
// is logged once for each spell of such clients. When every connection is being answered
// the newcomer is closed as soon as it is accepted instead, and "accept: too many clients,
// closing the excess" is logged once for each spell. A spell ends when a client finds a free
// place.
Status acceptClients(std::stop_token ctx, platform::PipeListener& listener,
                     std::shared_ptr<Tunnel> tunnel, Logf logf, ConnectionLimits limits = {});

// Serves one connection, one reply line per request line, in order, then closes it. A request
// line that has begun but not ended within lineDeadline closes it too, unanswered.
void handle(std::unique_ptr<platform::PipeConnection> conn, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline = ConnectionLimits{}.lineDeadline);
// handle() for a connection admitted to a registry: the place is told when the connection
// waits for a line and when a line is answered, and a line that completes after the
// connection was cancelled for a newcomer is dropped unanswered. The place is left, and the
// connection closed, when this returns. A line that outgrows the first buffer is read into one
// from largeBuffers, when given, which the connections of one server share.
void handle(ConnectionRegistry::Place place, Tunnel& tunnel, const Logf& logf,
            std::chrono::milliseconds lineDeadline,
            std::shared_ptr<LineBufferPool> largeBuffers = nullptr);

// What one well-formed request does and the reply it gets.
Response respond(const Request& request, Tunnel& tunnel, const Logf& logf);

}  // namespace zemora
