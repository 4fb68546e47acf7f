#pragma once

// The app's side of one exchange with the tunnel service over its control channel: open the
// channel, send one request line, read one reply line, close. The calls block without a time
// limit, so callers run them on a worker thread of their own, never on the UI thread.

#include <string>
#include <string_view>

#include "service_unavailable_exception.h"

namespace zemora {

// The service's control channel: the named pipe \\.\pipe\zemora-vpn on Windows, the Unix
// socket /run/zemora-vpn.sock on Linux. (The app's configuration may name another.)
std::string defaultServicePipeName();

// Whom the client accepts as the channel's server, in the form the platform names accounts.
// On Windows the accepted owners of the pipe object, SIDs separated by ';': LocalSystem
// (S-1-5-18), which the service runs as, and BUILTIN\Administrators (S-1-5-32-544), which
// owns the pipe of a debug host run from an elevated prompt; an ordinary user can create an
// object owned by neither. On Linux root's uid "0", the server's uid.
std::string defaultServiceAccount();

// One blocking exchange. request is the complete JSON text of one request, without a line
// end. Before anything is sent, the channel's server must be accepted by serviceAccount (see
// defaultServiceAccount): any local user can create a channel of that name before the service
// does, and a start request carries the tunnel configuration.
//
// Returns every byte read, up to and including the chunk that held the reply's line feed
// (bytes after the line feed in that chunk included); decoding them is the caller's. Throws
// ServiceUnavailableException when the channel cannot be opened, its server is not the
// service, or writing or reading fails.
std::string rpcSync(const std::string& pipeName, std::string_view request,
                    const std::string& serviceAccount = defaultServiceAccount());

}  // namespace zemora
