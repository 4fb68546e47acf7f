#pragma once

// The failures of an exchange with the service, shared by the platform sources of the pipe
// client. Codes are the platform's own: Win32 error codes on Windows, errno values on Linux.

#include <string>

#include "service_unavailable_exception.h"

namespace zemora {

// The channel does not exist: the service is not running or not installed. This is the text
// that tells the user how to install the service.
ServiceUnavailableException serviceNotRunning();
// Its text, which the screens recognise to show it in the user's language.
std::string serviceNotRunningText();
// Any other failure to open the channel, or a server that is not the service.
ServiceUnavailableException serviceUnreachable(unsigned long code);
ServiceUnavailableException writingFailed(unsigned long code);
// A read failed.
ServiceUnavailableException connectionClosed(unsigned long code);
// The data ended before a line feed.
ServiceUnavailableException connectionClosed();

}  // namespace zemora
