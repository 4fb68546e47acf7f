#pragma once

// The server end of the client's channel, for tests that play the service: a Unix socket on
// Linux, a named pipe on Windows. Each platform provides channel_listener_posix.cpp or
// channel_listener_win32.cpp.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zemora::test {

// A channel name of the test's own, removed again with the object: a socket in a fresh
// temporary folder on Linux, a pipe name unique to this process on Windows. Nothing listens
// on it until a ChannelListener does.
class ChannelName {
public:
    ChannelName();
    ~ChannelName();
    ChannelName(const ChannelName&) = delete;
    ChannelName& operator=(const ChannelName&) = delete;

    const std::string& str() const { return name_; }
    // The folder that holds the socket on Linux; empty on Windows.
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string name_;
};

class ChannelConnection {
public:
    virtual ~ChannelConnection() = default;
    // Bytes read into buffer; 0 when the client closed its end or reading failed.
    virtual std::size_t read(std::span<char> buffer) = 0;
    // False when the client is gone.
    virtual bool write(std::string_view bytes) = 0;
};

// Listens from construction on, so the name exists once the constructor returns, and takes
// one client. Throws std::runtime_error when the name cannot be served.
class ChannelListener {
public:
    static std::unique_ptr<ChannelListener> listen(const std::string& name);
    virtual ~ChannelListener() = default;
    // Blocks until a client connects.
    virtual std::unique_ptr<ChannelConnection> accept() = 0;
};

// Opens the channel and closes it at once, which ends a listener's wait in accept(). Quietly
// does nothing when the channel cannot be opened.
void knockOn(const std::string& name);

// The account this test process runs as, in the form rpcSync's serviceAccount takes.
std::string currentAccount();
// An account that is surely not this process's, in the same form.
std::string anotherAccount();

// The platform's code for access denied (EACCES, ERROR_ACCESS_DENIED).
unsigned long accessDeniedCode();
// What the client reports when the server end closes without a full reply: on Linux the end of
// the data, on Windows a failed read with the broken-pipe code.
std::string closedWithoutAnswerText();

}  // namespace zemora::test
