#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "connection_registry.h"
#include "line_buffer_pool.h"
#include "line_reader.h"
#include "log.h"
#include "platform/pipe_listener.h"
#include "request.h"
#include "tunnel.h"

namespace zemora {

// One admitted client and what it has sent so far. The thread that accepts it answers the
// lines that have already arrived and take no time (a status, a malformed line) on the spot,
// without waiting for the client and without handing it to another thread: that is the whole
// life of the app's status poll. What may wait (a start or a stop, a line still arriving, a
// reply the client is slow to read) goes to a thread of its own with serve(). Between lines
// the listener may hold the session without a thread (PipeListener::hold).
class ClientSession final : public platform::PipeListener::Waiting {
public:
    // Whether answerArrived() has left the session waiting for the client, in need of a thread
    // that may wait, or over (the session is then only to be destroyed, which closes it).
    enum class Progress { WaitsForInput, NeedsAThread, Over };

    // Lines answered at once in one go: a client that sends more than these in a row is served
    // by a thread of its own, so that it cannot keep the accepting thread from newcomers.
    static constexpr int kLinesAtOnce = 4;

    ClientSession(ConnectionRegistry::Place place, std::chrono::milliseconds lineDeadline,
                  std::shared_ptr<LineBufferPool> largeBuffers = nullptr);

    platform::PipeConnection& connection() override { return place_.connection(); }

    // Answers what has arrived and is answered without waiting; never waits itself.
    Progress answerArrived(Tunnel& tunnel, const Logf& logf);
    // Serves the client to its end, waiting for it as long as the line deadline lets it: first
    // what answerArrived() left (the rest of a reply, a request that takes time), then line
    // after line. The place is left, and the connection closed, when the session is destroyed.
    void serve(Tunnel& tunnel, const Logf& logf);

private:
    // Declared before the reader, which reads the connection and gives its large buffer back
    // to the pool, and so goes first. The pool is shared: a held session may outlive its server.
    ConnectionRegistry::Place place_;
    std::shared_ptr<LineBufferPool> largeBuffers_;
    LineReader reader_;
    // A request that takes time, decoded by answerArrived() and left to serve(). Its
    // configuration views the reader's buffer, which keeps it until the next line is read.
    std::optional<Request> pending_;
    // The part of a reply that did not fit at once, and whether failing to write it ends the
    // connection (it does unless the reply was to a malformed line).
    std::string unsent_;
    bool unsentEndsOnFailure_ = true;
};

// The reply line to one request line, decoded (nullopt for a malformed line).
std::string replyTo(const std::optional<Request>& request, Tunnel& tunnel, const Logf& logf);

// Answers the lines that reader gives, in order, until reading ends (the client closed, a read
// or write failed, a line was too long or too late). place, when there is one, is told when
// the connection waits for a line and when it answers one.
void serveLines(LineReader& reader, platform::PipeConnection& conn,
                ConnectionRegistry::Place* place, Tunnel& tunnel, const Logf& logf);

}  // namespace zemora
