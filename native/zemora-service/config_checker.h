#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace zemora {

// The bytes of a tunnel configuration that has passed the checks (validateTunnelConfig's
// rules). Only a ConfigChecker makes one, so whoever takes one need not check again. It refers
// to the bytes it was made from and is valid as long as they are.
class CheckedConfig {
public:
    std::string_view bytes() const { return bytes_; }

private:
    friend class ConfigChecker;
    explicit CheckedConfig(std::string_view bytes) : bytes_(bytes) {}
    std::string_view bytes_;
};

// The checks of a tunnel configuration as a handler of the JSON library's event stream (SAX),
// so that they run over the bytes as they are parsed, without building a document: on their
// own (validateTunnelConfig) or in the same pass that decodes a request line. Fed the events of
// one JSON value; after the first refusal it refuses everything.
class ConfigChecker final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& value) override;
    bool key(string_t& name) override;
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override;
    bool end_array() override;
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override;

    // "unsafe config: <key path>: <reason>" once a check has failed.
    const std::optional<Error>& refusal() const { return refusal_; }
    // The verdict on the value whose events this checker was fed, bytes being its exact text.
    Result<CheckedConfig> verdict(std::string_view bytes) const;

private:
    // Where a container sits, as far as the rules care.
    enum class Role {
        Root,
        Other,
        Log,
        Experimental,
        ClashApi,
        V2rayApi,
        Transport,
        InboundList,
        Inbound,
        OutboundList,
        Outbound,
        EndpointList,
        Endpoint,
        PathList,
    };

    // One open object or array. It keeps only its own name within its parent, not its whole
    // key path: a path per level would cost the square of the depth, and a line of deeply
    // nested brackets would keep the service busy for minutes.
    struct Frame {
        Frame(Role r, bool isArray, std::string keyInParent, std::size_t indexInItsParent)
            : role(r),
              array(isArray),
              nameInParent(std::move(keyInParent)),
              indexInParent(indexInItsParent) {}

        Role role;
        bool array;
        // Where it sits in its parent: the key (an object's member) or the index (an array's).
        std::string nameInParent;
        std::size_t indexInParent;
        // Objects: the key whose value comes next. Arrays: the index of the next element.
        std::string key;
        std::size_t index = 0;
        // Facts that decide once the whole object is read, whatever the order of its keys.
        std::string type;
        bool listens = false;
        std::string controller;
        std::string secret;
    };

    bool scalar();
    // The key path of the innermost open frame's member (index: an array's element), and of
    // the frame at `depth` itself; both walk the open frames, for a refusal only.
    std::string memberPath(std::size_t index) const;
    std::string framePath(std::size_t depth) const;
    static void appendMember(std::string& path, bool inArray, const std::string& key,
                             std::size_t index);
    void advance();
    Role childRole(const Frame& parent, bool array) const;
    bool open(bool array);
    static bool isPathKey(const Frame& parent, const std::string& key);
    // The key path is only put together for a refusal: most strings pass, and a configuration
    // holds hundreds of thousands of them.
    bool checkString(std::size_t index, const std::string& value);
    bool refuse(const std::string& path, const std::string& reason);

    std::vector<Frame> frames_;
    std::optional<Error> refusal_;
};

}  // namespace zemora
