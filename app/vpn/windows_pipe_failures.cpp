#include "windows_pipe_failures.h"

#include <string>

#include "service_install_hint.h"

namespace zemora {

namespace {

// Codes are printed in decimal ("error 5"), as users quote them when they ask for help.
std::string withCode(const char* text, unsigned long code) {
    return std::string(text) + " (error " + std::to_string(code) + ").";
}

}  // namespace

std::string serviceNotRunningText() {
    // The text users are told to look for; the command is this platform's, as it ships.
    const ServiceInstallHint hint = serviceInstallHint();
    return std::string("The Zemora VPN service is not running. Install it once ") +
           (hint.fromElevatedPrompt ? "from an elevated prompt: " : "from a terminal: ") +
           hint.command;
}

ServiceUnavailableException serviceNotRunning() {
    return ServiceUnavailableException(serviceNotRunningText());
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
