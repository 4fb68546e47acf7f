#pragma once

#include <functional>
#include <string>

namespace zemora {

// The log function handed to the pipe server and the service host. It takes one complete
// message (no line feed); the console and file loggers add their time stamps and write the
// whole line at once, so lines from concurrent connections never mix.
using Logf = std::function<void(const std::string& message)>;

}  // namespace zemora
