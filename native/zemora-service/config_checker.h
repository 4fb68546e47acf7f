#pragma once

#include <cstddef>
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

// The checks of a tunnel configuration as a handler of a JsonScanner's events, so that they run
// over the bytes as they are read, without building a document: on their own
// (validateTunnelConfig) or in the same pass that decodes a request line. Fed the events of
// one JSON value; after the first refusal it refuses everything.
class ConfigChecker {
public:
    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number(std::string_view) { return scalar(); }
    bool string(std::string_view value) {
        // Most strings of a large configuration are elements of lists that name no files (a
        // rule's domains): counted without the checks' call.
        if (!frames_.empty() && !refusal_ && frames_.back().array &&
            frames_.back().role != Role::PathList) {
            ++frames_.back().index;
            return true;
        }
        return checkedString(value);
    }
    bool key(std::string_view name);
    bool startObject() { return open(false); }
    bool startArray() { return open(true); }
    bool endObject();
    bool endArray();
    // The text turned out not to be JSON: refused as "not JSON" unless refused already.
    void notJson();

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

    // One open object or array. It keeps neither its key path nor its own name: a path per
    // level would cost the square of the depth (a line of deeply nested brackets would keep
    // the service busy for minutes), and where it sits is its parent's current key or index
    // for as long as it is open. A frame is kept small for the same lines.
    struct Frame {
        Frame(Role r, bool isArray) : role(r), array(isArray) {}

        Role role;
        bool array;
        // Objects: the key whose value comes next. Arrays: the index of the next element.
        std::string key;
        std::size_t index = 0;
    };

    // Facts of an inbound or of the control API that decide once the whole object is read,
    // whatever the order of its keys; one per such object that is open.
    struct Facts {
        std::string type;
        bool listens = false;
        std::string controller;
        std::string secret;
    };

    bool checkedString(std::string_view value);
    bool scalar();
    // The key path of the innermost open frame's member (index: an array's element), and of
    // the frame at `depth` itself; both walk the open frames, for a refusal only.
    std::string memberPath(std::size_t index) const;
    std::string framePath(std::size_t depth) const;
    static void appendMember(std::string& path, const Frame& parent, std::size_t index);
    void advance();
    Role childRole(const Frame& parent, bool array) const;
    bool open(bool array);
    static bool isPathKey(const Frame& parent, std::string_view key);
    // The key path is only put together for a refusal: most strings pass, and a configuration
    // holds hundreds of thousands of them.
    bool checkString(std::size_t index, std::string_view value);
    bool refuse(const std::string& path, const std::string& reason);

    static bool hasFacts(Role role) { return role == Role::Inbound || role == Role::ClashApi; }

    std::vector<Frame> frames_;
    std::vector<Facts> facts_;
    std::optional<Error> refusal_;
};

}  // namespace zemora
