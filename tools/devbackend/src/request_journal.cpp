/*
 * Turns each received request into a JSON entry and keeps the newest ones up to a fixed capacity.
 * record builds the entry before it takes the lock, so parsing a large body does not hold up other
 * threads. entries returns copies, which later records or a clear do not affect.
 */
#include "request_journal.h"

#include <algorithm>
#include <cctype>

namespace zemora::devbackend {

void RequestJournal::record(const httplib::Request& req) {
    nlohmann::json query = nlohmann::json::object();
    // A name given more than once keeps its last value: "?a=1&a=2" is recorded as "2".
    for (const auto& [name, value] : req.params) {
        query[name] = value;
    }
    // Header names are case-insensitive; one spelling keeps lookups in tests simple.
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        headers[lower] = value;
    }
    nlohmann::json body = nullptr;
    if (!req.body.empty()) {
        // With exceptions turned off, a body that is not JSON comes back as a discarded value, and
        // the raw text is recorded instead.
        body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded()) {
            body = req.body;
        }
    }
    nlohmann::json entry = {{"method", req.method},
                            {"path", req.path},
                            {"query", std::move(query)},
                            {"headers", std::move(headers)},
                            {"body", std::move(body)}};
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    // The new entry goes in first and the oldest are dropped after it; a capacity of 0 keeps
    // nothing.
    while (entries_.size() > capacity_) {
        entries_.pop_front();
    }
}

nlohmann::json RequestJournal::entries(std::string_view pathFilter) {
    std::lock_guard lock(mutex_);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries_) {
        if (pathFilter.empty() || entry["path"] == pathFilter) {
            list.push_back(entry);
        }
    }
    return list;
}

void RequestJournal::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace zemora::devbackend
