#pragma once

#include <httplib.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

namespace zemora::devbackend {

// The latest requests the backend received, for tests that check what the app sent.
class RequestJournal {
public:
    explicit RequestJournal(std::size_t capacity) : capacity_(capacity) {}

    // {"method", "path", "query": {name: value}, "headers": {lower-case name: value}, "body"}.
    // The body is the decoded JSON when it is JSON, else the text, or null when empty.
    void record(const httplib::Request& req);
    // Oldest first; only those for pathFilter when it is not empty.
    nlohmann::json entries(std::string_view pathFilter);
    void clear();

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::deque<nlohmann::json> entries_;
};

}  // namespace zemora::devbackend
