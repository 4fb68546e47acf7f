#pragma once

#include <string_view>

#include "json_scanner.h"

namespace zemora::test {

// A JsonScanner handler that takes every event, so the scan's outcome is the text's verdict
// alone.
struct AnyValue {
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number(std::string_view) { return true; }
    bool string(std::string_view) { return true; }
    bool key(std::string_view) { return true; }
    bool startObject() { return true; }
    bool endObject() { return true; }
    bool startArray() { return true; }
    bool endArray() { return true; }
};

// Whether the service's scanner reads text as one well-formed JSON value.
inline bool scannerAccepts(std::string_view text) {
    AnyValue any;
    return JsonScanner(text).scan(any) == JsonScan::Complete;
}

}  // namespace zemora::test
