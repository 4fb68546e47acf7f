#include "windows_pipe_failures.h"

#include <string>

namespace zemora {

namespace {

// Codes are printed in decimal ("error 5"), as users quote them when they ask for help.
std::string withCode(const char* text, unsigned long code) {
    return std::string(text) + " (error " + std::to_string(code) + ").";
}

}  // namespace

ServiceUnavailableException serviceNotRunning() {
    // The same instruction on every platform: it is the text users are told to look for, and
    // the command names the program as it ships.
    return ServiceUnavailableException(
        "The Zemora VPN service is not running. Install it once from an elevated prompt: "
        "zemora-service.exe install");
}

ServiceUnavailableException serviceUnreachable(unsigned long code) {
    return ServiceUnavailableException(withCode("Could not reach the Zemora VPN service", code));
}

ServiceUnavailableException writingFailed(unsigned long code) {
    return ServiceUnavailableException(withCode("Writing to the service failed", code));
}

ServiceUnavailableException connectionClosed(unsigned long code) {
    return ServiceUnavailableException(withCode("The service closed the connection", code));
}

ServiceUnavailableException connectionClosed() {
    return ServiceUnavailableException("The service closed the connection.");
}

}  // namespace zemora
