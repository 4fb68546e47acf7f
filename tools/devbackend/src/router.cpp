/*
 * Wraps each handler at registration, so that the same steps run before it on every request:
 * journal the request, take a canned answer if one waits, delay, then either send the canned
 * answer or call the handler. The five verb methods differ only in the server call they make.
 * Requests under /test/ skip these steps even when their handler was added here.
 */
#include "router.h"

#include <algorithm>
#include <cctype>
#include <thread>
#include <utility>

#include "http_replies.h"

namespace zemora::devbackend {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// unsigned char parameters keep std::tolower within its defined range for bytes above 127.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Matches at position 0 only, and with the closing slash: "/test/next" is a control path,
// "/testing" is not.
bool isControlPath(const std::string& path) {
    return path.rfind("/test/", 0) == 0;
}

void answerCanned(const CannedAnswer& answer, httplib::Response& res) {
    res.status = answer.status;
    std::string contentType = answer.contentType;
    for (const auto& [name, value] : answer.headers) {
        // Kept out of set_header because the type is handed over together with the body below; it
        // takes precedence over answer.contentType.
        if (equalIgnoringCase(name, "Content-Type")) {
            contentType = value;
        } else {
            res.set_header(name, value);
        }
    }
    if (answer.fault) {
        answerWithFault(*answer.fault, res, contentType);
    } else if (answer.body.empty()) {
        setEmptyBody(res, contentType);
    } else {
        res.set_content(answer.body, contentType.empty() ? "text/plain" : contentType);
    }
}

}  // namespace

void Router::get(const std::string& pattern, Handler handler) {
    server_.Get(pattern, intercepted(std::move(handler)));
}

void Router::post(const std::string& pattern, Handler handler) {
    server_.Post(pattern, intercepted(std::move(handler)));
}

void Router::put(const std::string& pattern, Handler handler) {
    server_.Put(pattern, intercepted(std::move(handler)));
}

void Router::patch(const std::string& pattern, Handler handler) {
    server_.Patch(pattern, intercepted(std::move(handler)));
}

void Router::del(const std::string& pattern, Handler handler) {
    server_.Delete(pattern, intercepted(std::move(handler)));
}

// These go through the same wrapper, so a test can also order an answer for a path without an
// endpoint, and requests to unknown paths are journaled.
void Router::addNotFoundFallback() {
    auto notFound = [](const httplib::Request&, httplib::Response& res) {
        sendError(res, 404, "not_found");
    };
    get(".*", notFound);
    post(".*", notFound);
    put(".*", notFound);
    patch(".*", notFound);
    del(".*", notFound);
}

Router::Handler Router::intercepted(Handler handler) {
    // The router itself may be gone by the time requests arrive; the queue and the journal
    // live as long as the server.
    return [&overrides = overrides_, &journal = journal_, handler = std::move(handler)](
               const httplib::Request& req, httplib::Response& res) {
        if (isControlPath(req.path)) {
            handler(req, res);
            return;
        }
        journal.record(req);
        // The pop uses the order up, even one that only delays.
        if (auto canned = overrides.pop(req.method, req.path)) {
            if (canned->delay.count() > 0) {
                std::this_thread::sleep_for(canned->delay);
            }
            // An order with status 0 and a delay of 2000 ms waits two seconds and then falls
            // through to the real handler; its headers and body are not used.
            if (canned->status != 0) {
                answerCanned(*canned, res);
                return;
            }
        }
        handler(req, res);
    };
}

}  // namespace zemora::devbackend
