#include "request.h"

#include "json_scanner.h"

namespace zemora {
namespace {

// Follows the line's events: takes the op, keeps the exact bytes of the "config" value and
// feeds its events to a fresh ConfigChecker (of a repeated key the last one counts). Stops at
// the first sign of a malformed request; a refused configuration is not one, and the line is
// read to its end.
class RequestReader {
public:
    explicit RequestReader(const JsonScanner& scanner) : scanner_(scanner) {}

    std::string op;
    std::optional<ConfigChecker> config;
    std::string_view configBytes;

    bool null() {
        if (depth_ == 1 && member_ == Member::Config) {
            config.reset();  // no configuration, like a missing key
            configBytes = {};
            checker_ = nullptr;
            return true;
        }
        // null as the whole line is a request without an op; "op": null leaves the op as it
        // was, like a missing key.
        return depth_ <= 1 || forward([](ConfigChecker& c) { return c.null(); });
    }
    bool boolean(bool value) {
        return scalar([&](ConfigChecker& c) { return c.boolean(value); });
    }
    bool number(std::string_view text) {
        return scalar([&](ConfigChecker& c) { return c.number(text); });
    }
    bool string(std::string_view value) {
        if (depth_ == 1 && member_ == Member::Op) {
            op.assign(value);
            return true;
        }
        return scalar([&](ConfigChecker& c) { return c.string(value); });
    }
    bool key(std::string_view name) {
        if (depth_ == 1) {
            member_ = name == "op" ? Member::Op : name == "config" ? Member::Config : Member::Other;
            checker_ = nullptr;
            return true;
        }
        return forward([&](ConfigChecker& c) { return c.key(name); });
    }
    bool startObject() {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return opens([](ConfigChecker& c) { return c.startObject(); });
    }
    bool startArray() {
        if (depth_ == 0) {
            return false;  // not an object
        }
        return opens([](ConfigChecker& c) { return c.startArray(); });
    }
    bool endObject() {
        return closes([](ConfigChecker& c) { return c.endObject(); });
    }
    bool endArray() {
        return closes([](ConfigChecker& c) { return c.endArray(); });
    }

private:
    // The top-level member whose value is being read, as far as the request cares.
    enum class Member { Other, Op, Config };

    // An event inside the top-level object's "config" value goes to its checker until the
    // checker refuses; the rest of the line is still read for malformations.
    template <typename Event>
    bool forward(Event event) {
        if (checker_ != nullptr && !event(*checker_)) {
            checker_ = nullptr;
        }
        return true;
    }

    // Whether a value of the top-level member begins here; false for an op that is not a
    // string. A "config" value gets a fresh checker.
    bool memberValueBegins() {
        if (member_ == Member::Op) {
            return false;
        }
        if (member_ == Member::Config) {
            checker_ = &config.emplace();
        }
        return true;
    }

    // A scalar value: the whole line (not an object), a member (only "op" and "config"
    // matter) or a part of the configuration.
    template <typename Event>
    bool scalar(Event event) {
        if (depth_ == 0) {
            return false;  // not an object
        }
        if (depth_ == 1) {
            if (!memberValueBegins()) {
                return false;
            }
            if (member_ == Member::Config) {
                configBytes = scanner_.token();
            }
        }
        return forward(event);
    }

    template <typename Event>
    bool opens(Event event) {
        if (depth_ == 1) {
            if (!memberValueBegins()) {
                return false;
            }
            valueBegin_ = scanner_.token().data();
        }
        ++depth_;
        return forward(event);
    }

    template <typename Event>
    bool closes(Event event) {
        --depth_;
        if (depth_ == 0) {
            return true;
        }
        if (depth_ == 1 && member_ == Member::Config) {
            const std::string_view bracket = scanner_.token();
            configBytes = std::string_view(
                valueBegin_, static_cast<std::size_t>(bracket.data() + 1 - valueBegin_));
        }
        return forward(event);
    }

    const JsonScanner& scanner_;
    // Containers open around the current event: 1 inside the top-level object.
    std::size_t depth_ = 0;
    Member member_ = Member::Other;
    // Where the top-level member's container value began.
    const char* valueBegin_ = nullptr;
    // The checker of the "config" value being read, until it refuses.
    ConfigChecker* checker_ = nullptr;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<Request> decodeRequest(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // The JSON grammar allows a byte order mark before the value; a request line has none.
    if (line.starts_with(kByteOrderMark)) {
        return std::nullopt;
    }
    JsonScanner scanner(line);
    RequestReader reader(scanner);
    if (scanner.scan(reader) != JsonScan::Complete) {
        return std::nullopt;
    }
    Request request{.op = std::move(reader.op), .config = reader.configBytes, .checkedConfig = {}};
    if (reader.config) {
        request.checkedConfig = reader.config->verdict(reader.configBytes);
    }
    return request;
}

}  // namespace zemora
