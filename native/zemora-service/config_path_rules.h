#pragma once

#include <string_view>

namespace zemora {

// Whether a path that the tunnel program would open stays inside its working directory (the
// state directory) on every platform it runs on: a relative path without "..", not rooted,
// without a drive or a device name, and without the Windows forms that leave the folder
// (UNC "\\server\share", "\\?\" and "\\.\" prefixes, "C:name" relative to a drive's own
// current folder). Both '/' and '\' count as separators. An empty path is the program's
// default, which lies inside.
bool staysInWorkingDirectory(std::string_view path);

// Whether a listen address (an IP address without a port) is a loopback address.
bool isLoopbackAddress(std::string_view address);

// Whether "host:port" (with "[v6]:port" for IPv6) names a loopback host.
bool isLoopbackHostPort(std::string_view hostPort);

}  // namespace zemora
