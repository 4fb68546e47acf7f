#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "reply_faults.h"

namespace zemora::devbackend {

// An answer a test has ordered for the next request to one endpoint. A status of 0 means
// "answer normally", after the delay.
struct CannedAnswer {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;
    std::chrono::milliseconds delay{0};
    // A broken answer in place of the body (with the status and headers above).
    std::optional<ReplyFault> fault;
};

// The longest delay a test may order: the server's worker is held for that long.
inline constexpr std::chrono::milliseconds kMaxCannedDelay{60'000};

struct CannedOrder {
    std::string method;
    std::string path;
    CannedAnswer answer;
};

// Reads {"method", "path", "status", "headers", "body", "delayMs", "fault"}. A body that is a JSON
// text is sent as raw bytes; any other JSON value is sent as JSON; no body sends none.
// Returns what is wrong with the order when it cannot be followed.
std::variant<CannedOrder, std::string> parseCannedOrder(const nlohmann::json& order);

// First-in, first-out answers per method and path.
class OverrideQueue {
public:
    // Returns how many answers now wait for that method and path.
    std::size_t push(CannedOrder order);
    std::optional<CannedAnswer> pop(const std::string& method, const std::string& path);
    void clear();

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::deque<CannedAnswer>> queues_;
};

}  // namespace zemora::devbackend
