#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "../error.h"

namespace zemora::platform {

// One accepted client of the control channel. Closing happens in the destructor.
class PipeConnection {
public:
    virtual ~PipeConnection() = default;
    // Reads what is available, at most buffer.size() bytes; 0 means the client closed its end.
    virtual Result<std::size_t> read(std::span<char> buffer) = 0;
    // read() that gives up when nothing arrives within limit: it then fails, and the
    // connection is left for the caller to close.
    virtual Result<std::size_t> readWithin(std::span<char> buffer,
                                           std::chrono::milliseconds limit) = 0;
    // Writes all of data or fails.
    virtual Status writeAll(std::string_view data) = 0;
    // read() that never waits: nullopt when nothing has arrived, so that reading now would
    // wait. A connection that cannot tell says nullopt every time, and its server reads it
    // with read() on a thread that may wait.
    virtual Result<std::optional<std::size_t>> readArrived(std::span<char> /*buffer*/) {
        return std::optional<std::size_t>{};
    }
    // A write that never waits: as much of data as goes out now, which may be nothing.
    virtual Result<std::size_t> writeWhatFits(std::string_view /*data*/) { return std::size_t{0}; }
    // Ends the connection's use from another thread, so that the server can make room: a read
    // or a write blocked in it returns at once, failing, and every later read and write fails
    // (a read never reports the end of input instead, so a half-sent line is never taken as a
    // last line that the client ended by closing). The connection itself is closed by its
    // destructor, on its owner's thread; the caller of cancel() must make sure the two never
    // overlap. Safe to call from any thread, more than once.
    virtual void cancel() = 0;
};

// The server side of the control channel: the named pipe on Windows, a Unix socket on Linux.
class PipeListener {
public:
    virtual ~PipeListener() = default;
    // Blocks until the next permitted client connects. Peers that the platform refuses
    // (another user's uid on Linux; other accounts are refused by the pipe's DACL on
    // Windows) never reach the caller.
    virtual Result<std::unique_ptr<PipeConnection>> accept() = 0;
    // Makes a blocked and every later accept() and next() fail. Safe to call from another
    // thread.
    virtual void close() = 0;

    // A client that its server has answered and that has nothing more to say yet: a listener
    // that can watch its connection holds it without a thread until it sends again.
    class Waiting {
    public:
        virtual ~Waiting() = default;
        virtual PipeConnection& connection() = 0;
    };
    // What next() found: a client that has just connected, or a held one that has input
    // (or has closed, or was cancelled).
    struct Arrival {
        std::unique_ptr<PipeConnection> newcomer;
        std::unique_ptr<Waiting> returning;
    };
    // Blocks until a permitted client connects or a held one has something to read. One
    // caller at a time. A listener that holds nobody waits for newcomers only.
    virtual Result<Arrival> next() {
        auto newcomer = accept();
        if (!newcomer) {
            return std::unexpected(newcomer.error());
        }
        return Arrival{.newcomer = std::move(*newcomer), .returning = nullptr};
    }
    // Takes client, to hand it back from next() once its connection has something to read.
    // Gives client back at once (returns it) when it cannot watch its connection; its server
    // then waits for it on a thread. Held clients still held when the listener goes are
    // destroyed with it. Safe to call from any thread.
    virtual std::unique_ptr<Waiting> hold(std::unique_ptr<Waiting> client) { return client; }
};

// The channel's name: \\.\pipe\zemora-vpn on Windows; on Linux $ZEMORA_PIPE or
// /run/zemora-vpn.sock.
std::string defaultPipeName();

// Creates the channel. allowedUser is the one account besides SYSTEM/root and the
// Administrators that may connect: a SID string on Windows, a decimal uid on Linux.
// Fails when another live server already holds the name.
Result<std::unique_ptr<PipeListener>> listenPipe(const std::string& name,
                                                 const std::string& allowedUser);

}  // namespace zemora::platform
