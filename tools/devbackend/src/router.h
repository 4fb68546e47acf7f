#pragma once

#include <httplib.h>

#include <string>

#include "override_queue.h"
#include "request_journal.h"

namespace zemora::devbackend {

// Registers the backend's endpoints so that every request is recorded and may be answered
// by what a test ordered through /test/next (or only delayed) before the endpoint sees it.
// The /test/ controls themselves are neither recorded nor overridable. The router is only
// needed while routes are added.
class Router {
public:
    Router(httplib::Server& server, OverrideQueue& overrides, RequestJournal& journal)
        : server_(server), overrides_(overrides), journal_(journal) {}

    using Handler = httplib::Server::Handler;

    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void put(const std::string& pattern, Handler handler);
    void patch(const std::string& pattern, Handler handler);
    void del(const std::string& pattern, Handler handler);

    // Answers 404 {"message": "not_found"} to every path no route took; registered last,
    // since the server tries patterns in the order they were added.
    void addNotFoundFallback();

private:
    Handler intercepted(Handler handler);

    httplib::Server& server_;
    OverrideQueue& overrides_;
    RequestJournal& journal_;
};

}  // namespace zemora::devbackend
