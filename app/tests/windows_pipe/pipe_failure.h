#pragma once

#include <functional>
#include <string>

#include "vpn/windows_pipe.h"

namespace zemora::test {

// The message of the ServiceUnavailableException that exchange throws, or a text that
// tells what happened instead, so that a mismatch reads well in a failed expectation.
inline std::string unavailableMessage(const std::function<void()>& exchange) {
    try {
        exchange();
    } catch (const ServiceUnavailableException& failure) {
        return failure.message();
    } catch (const std::exception& other) {
        return std::string("<another failure: ") + other.what() + ">";
    }
    return "<no failure>";
}

inline std::string unreachableText(unsigned long code) {
    return "Could not reach the Zemora VPN service (error " + std::to_string(code) + ").";
}

// Each platform names its own way of installing the service.
#ifdef _WIN32
inline const std::string kNotRunningText =
    "The Zemora VPN service is not running. Install it once from an elevated prompt: "
    "zemora-service.exe install";
#else
inline const std::string kNotRunningText =
    "The Zemora VPN service is not running. Install it once from a terminal: "
    "sudo /usr/lib/zemora/service/zemora-service install";
#endif

}  // namespace zemora::test
