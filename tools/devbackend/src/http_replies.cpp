/*
 * Builds JSON answers and picks requests apart for route handlers. Errors share one path:
 * sendTooSoon adds its header and calls sendError, which adds the message and calls sendJson,
 * which sets status and body. Of the readers, only readJsonObject also writes an answer, so a
 * caller that gets none from it must leave the response as it is.
 */
#include "http_replies.h"

namespace zemora::devbackend {

std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(jsonText(body), "application/json");
}

void sendError(httplib::Response& res, int status, std::string_view reason, nlohmann::json extra) {
    // Written last, so reason wins over a "message" key already in extra.
    extra["message"] = reason;
    sendJson(res, status, extra);
}

void sendTooSoon(httplib::Response& res, std::string_view reason, int retryAfterSec) {
    res.set_header("Retry-After", std::to_string(retryAfterSec));
    sendError(res, 429, reason, {{"retryAfterSec", retryAfterSec}});
}

// Reads res.status, so the status must be set before this call; a value below 200 gets no
// Content-Length.
void setEmptyBody(httplib::Response& res, const std::string& contentType) {
    if (!contentType.empty()) {
        res.set_content(std::string(), contentType);
    }
    // 1xx, 204 and 304 answers never carry a body nor its length.
    bool bodyAllowed = res.status >= 200 && res.status != 204 && res.status != 304;
    if (bodyAllowed && !res.has_header("Content-Length")) {
        res.set_header("Content-Length", "0");
    }
}

std::optional<nlohmann::json> readJsonObject(const httplib::Request& req, httplib::Response& res,
                                             bool emptyIsObject) {
    // The search gives npos for zero length and for whitespace alone, so a body of "\r\n" also
    // counts as {}.
    if (emptyIsObject && req.body.find_first_not_of(" \t\r\n") == std::string::npos) {
        return nlohmann::json::object();
    }
    // The false turns exceptions off: bad text gives a discarded value, tested next, instead of a
    // throw.
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
        sendError(res, 400, "malformed_json");
        return std::nullopt;
    }
    if (!body.is_object()) {
        sendError(res, 400, "body_not_an_object");
        return std::nullopt;
    }
    return body;
}

std::optional<std::string> textField(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::string bearerToken(const httplib::Request& req) {
    static constexpr std::string_view kScheme = "Bearer ";
    std::string value = req.get_header_value("Authorization");
    // The scheme with its space is 7 characters, so a value of 7 or fewer holds no token.
    if (value.size() <= kScheme.size() || value.compare(0, kScheme.size(), kScheme) != 0) {
        return {};
    }
    return value.substr(kScheme.size());
}

std::optional<std::string> deviceIdHeader(const httplib::Request& req) {
    std::string value = req.get_header_value("X-Device-Id");
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace zemora::devbackend
