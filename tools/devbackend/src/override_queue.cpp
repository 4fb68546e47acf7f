/*
 * Reads orders for canned answers from JSON and hands the answers out again, oldest first, by
 * method and path. Parsing touches no shared state; the queue methods take the mutex, so requests
 * on several threads can use one queue. An answer is used once: pop removes what it returns.
 */
#include "override_queue.h"

#include <algorithm>
#include <cctype>

#include "http_replies.h"

namespace zemora::devbackend {

// Gives a complete order or the text of the first problem, never a half-filled order. Unknown keys
// are ignored.
std::variant<CannedOrder, std::string> parseCannedOrder(const nlohmann::json& order) {
    CannedOrder canned;
    auto method = textField(order, "method");
    auto path = textField(order, "path");
    if (!method || method->empty()) {
        return std::string("method must be a text such as \"GET\"");
    }
    if (!path || path->empty() || path->front() != '/') {
        return std::string("path must be a text beginning with \"/\"");
    }
    canned.method = *method;
    // pop compares methods exactly, so "get" must be stored as "GET" to match. The unsigned char
    // matters because toupper is undefined for negative values. The path keeps its case.
    std::transform(canned.method.begin(), canned.method.end(), canned.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    canned.path = *path;

    auto status = order.find("status");
    if (status == order.end() || !status->is_number_integer()) {
        return std::string("status must be an integer (0 answers normally)");
    }
    canned.answer.status = status->get<int>();
    if (canned.answer.status != 0 && (canned.answer.status < 100 || canned.answer.status > 599)) {
        return std::string("status must be 0 or from 100 to 599");
    }

    if (auto headers = order.find("headers"); headers != order.end() && !headers->is_null()) {
        if (!headers->is_object()) {
            return std::string("headers must be an object of texts");
        }
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string() || name.empty()) {
                return std::string("headers must be an object of texts");
            }
            canned.answer.headers.emplace_back(name, value.get<std::string>());
        }
    }

    // A JSON string is sent as its bare characters, without quotes; any other value is sent as
    // JSON, and an explicit null is such a value, unlike for the optional keys around it.
    if (auto body = order.find("body"); body != order.end()) {
        if (body->is_string()) {
            canned.answer.body = body->get<std::string>();
            canned.answer.contentType = "text/plain";
        } else {
            canned.answer.body = jsonText(*body);
            canned.answer.contentType = "application/json";
        }
    }

    if (auto delay = order.find("delayMs"); delay != order.end() && !delay->is_null()) {
        // The type is tested first, so 2.5 is refused rather than cut to 2. The upper limit
        // matters because a delayed answer holds a server worker while it waits.
        if (!delay->is_number_integer() || delay->get<long long>() < 0 ||
            delay->get<long long>() > kMaxCannedDelay.count()) {
            return "delayMs must be an integer from 0 to " +
                   std::to_string(kMaxCannedDelay.count());
        }
        canned.answer.delay = std::chrono::milliseconds(delay->get<long long>());
    }

    if (auto fault = order.find("fault"); fault != order.end() && !fault->is_null()) {
        canned.answer.fault =
            fault->is_string() ? replyFaultNamed(fault->get<std::string>()) : std::nullopt;
        if (!canned.answer.fault) {
            return std::string("fault must be endless, stall, cut, huge-body or huge-header");
        }
        // Status 0 means the normal answer, which leaves no canned reply for the fault to act on.
        if (canned.answer.status == 0) {
            return std::string("a fault needs the status it is sent with");
        }
    }
    return canned;
}

// Returns how many answers now wait for this method and path, the new one included: 1 for the
// first.
std::size_t OverrideQueue::push(CannedOrder order) {
    std::lock_guard lock(mutex_);
    auto& queue = queues_[{std::move(order.method), std::move(order.path)}];
    queue.push_back(std::move(order.answer));
    return queue.size();
}

std::optional<CannedAnswer> OverrideQueue::pop(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    auto found = queues_.find({method, path});
    if (found == queues_.end() || found->second.empty()) {
        return std::nullopt;
    }
    CannedAnswer answer = std::move(found->second.front());
    found->second.pop_front();
    // Dropping the empty queue keeps the map from growing with paths no longer in use. After two
    // pushes for one path, the second pop erases the entry and a third finds none.
    if (found->second.empty()) {
        queues_.erase(found);
    }
    return answer;
}

// An answer already popped is the caller's own and is not affected.
void OverrideQueue::clear() {
    std::lock_guard lock(mutex_);
    queues_.clear();
}

}  // namespace zemora::devbackend
