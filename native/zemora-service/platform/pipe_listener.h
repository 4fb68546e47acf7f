#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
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
    // Makes a blocked and every later accept() fail. Safe to call from another thread.
    virtual void close() = 0;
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
