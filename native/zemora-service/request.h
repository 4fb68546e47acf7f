#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checks/config_checker.h"
#include "error.h"

namespace zemora {

// One request line of the control protocol.
struct Request {
    // The op as sent; empty when the line had none (or "op": null, or the line was null).
    std::string op;
    // The exact bytes of the "config" value in the line, never re-encoded; empty when the
    // line had no "config" or "config": null. A view into the decoded line: valid as long as
    // the line is.
    std::string_view config;
    // The tunnel configuration checks' verdict on config, made in the same pass over the line
    // as the decoding; unset when config is empty.
    std::optional<Result<CheckedConfig>> checkedConfig;
};

// Decodes one line (its line feed already removed; a carriage return before it is dropped
// here) in one pass of a JsonScanner, without building a document or copying the line.
// nullopt means a malformed request: not JSON (as the JSON library's strict parser judges
// it), more than one value, not an object (null aside), a byte order mark before it, or an
// "op" that is not a string. Other keys are ignored; of a repeated key the last
// one counts.
std::optional<Request> decodeRequest(std::string_view line);

}  // namespace zemora
