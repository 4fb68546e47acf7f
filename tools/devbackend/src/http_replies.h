#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zemora::devbackend {

// JSON text for a body; bytes that are not UTF-8 (echoed from a request) are replaced
// rather than failing the answer.
std::string jsonText(const nlohmann::json& value);

void sendJson(httplib::Response& res, int status, const nlohmann::json& body);
// {"message": reason} plus any extra keys. Reasons are short snake-case codes.
void sendError(httplib::Response& res, int status, std::string_view reason,
               nlohmann::json extra = nlohmann::json::object());
// A 429 that says how long to wait, in the body and in Retry-After.
void sendTooSoon(httplib::Response& res, std::string_view reason, int retryAfterSec);

// Sets an empty body that still ends the answer on a kept-alive connection: the server
// library leaves Content-Length out when the body is empty, and a client that keeps the
// connection open would then wait for more until its time-out.
void setEmptyBody(httplib::Response& res, const std::string& contentType);

// The request body as a JSON object. An empty body counts as {} when emptyIsObject is set.
// Otherwise, or when the body is not a JSON object, answers 400 and returns none.
std::optional<nlohmann::json> readJsonObject(const httplib::Request& req, httplib::Response& res,
                                             bool emptyIsObject = false);

// The text at key, none when absent or not a text.
std::optional<std::string> textField(const nlohmann::json& object, const char* key);

// The token of "Authorization: Bearer <token>", empty without one.
std::string bearerToken(const httplib::Request& req);
// The X-Device-Id header, none when absent or empty.
std::optional<std::string> deviceIdHeader(const httplib::Request& req);

}  // namespace zemora::devbackend
