#include "config_validation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config_path_rules.h"

namespace zemora {
namespace {

// Keys that hold a file or folder wherever they appear: TLS certificates and keys (also
// ECH's), the ACME data folder, state folders of outbounds and endpoints, key files, and
// the control API's UI folder and its old cache file.
constexpr std::array<std::string_view, 12> kPathKeys{
    "certificate_path", "key_path",
    "config_path",      "data_directory",
    "state_directory",  "private_key_path",
    "cache_path",       "client_certificate_path",
    "client_key_path",  "certificate_directory_path",
    "external_ui",      "cache_file"};

// The outbound and endpoint types known to move traffic themselves. Everything the backend
// composes is among them; a type that is not (tor, for one, starts a program of its own) is
// refused.
constexpr std::array<std::string_view, 20> kAllowedOutboundTypes{
    "direct",      "block", "dns",    "selector",  "urltest", "socks",    "http",
    "shadowsocks", "vmess", "vless",  "trojan",    "naive",   "hysteria", "hysteria2",
    "shadowtls",   "tuic",  "anytls", "wireguard", "ssh",     "tailscale"};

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

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

struct Frame {
    Frame(Role r, bool isArray, std::string keyPath)
        : role(r), array(isArray), path(std::move(keyPath)) {}

    Role role;
    bool array;
    std::string path;
    // Objects: the key whose value comes next. Arrays: the index of the next element.
    std::string key;
    std::size_t index = 0;
    // Facts that decide once the whole object is read, whatever the order of its keys.
    std::string type;
    bool listens = false;
    std::string controller;
    std::string secret;
};

class ConfigChecker final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<Error> refusal;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

    bool string(string_t& value) override {
        if (frames_.empty()) {
            return true;
        }
        const std::string path = memberPath();
        Frame& parent = frames_.back();
        const std::string key = parent.array ? std::string() : parent.key;
        advance();
        return checkString(parent, key, path, value);
    }

    bool key(string_t& name) override {
        frames_.back().key = name;
        return true;
    }

    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }

    bool end_object() override {
        const Frame done = std::move(frames_.back());
        frames_.pop_back();
        switch (done.role) {
            case Role::Inbound:
                // A tun inbound has no socket of its own; every other kind listens.
                if (done.type != "tun" && !done.listens) {
                    return refuse(done.path + ".listen", "no loopback listen address");
                }
                break;
            case Role::ClashApi:
                if (!done.controller.empty() && done.secret.empty()) {
                    return refuse(done.path + ".secret", "control API without a secret");
                }
                break;
            default:
                break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return refuse("", "not JSON");
    }

private:
    bool scalar() {
        if (!frames_.empty()) {
            advance();
        }
        return true;
    }

    // The key path of the value that comes next in the innermost container.
    std::string memberPath() const {
        const Frame& parent = frames_.back();
        if (parent.array) {
            return parent.path + "[" + std::to_string(parent.index) + "]";
        }
        return parent.path.empty() ? parent.key : parent.path + "." + parent.key;
    }

    void advance() {
        if (frames_.back().array) {
            ++frames_.back().index;
        }
    }

    Role childRole(const Frame& parent, bool array) const {
        if (parent.array) {
            switch (parent.role) {
                case Role::InboundList:
                    return array ? Role::Other : Role::Inbound;
                case Role::OutboundList:
                    return array ? Role::Other : Role::Outbound;
                case Role::EndpointList:
                    return array ? Role::Other : Role::Endpoint;
                default:
                    return Role::Other;
            }
        }
        const std::string& key = parent.key;
        if (array && isPathKey(parent, key)) {
            return Role::PathList;
        }
        if (parent.role == Role::Root) {
            if (key == "log")
                return Role::Log;
            if (key == "experimental")
                return Role::Experimental;
            if (key == "inbounds")
                return array ? Role::InboundList : Role::Other;
            if (key == "outbounds")
                return array ? Role::OutboundList : Role::Other;
            if (key == "endpoints")
                return array ? Role::EndpointList : Role::Other;
        }
        if (parent.role == Role::Experimental) {
            if (key == "clash_api")
                return Role::ClashApi;
            if (key == "v2ray_api")
                return Role::V2rayApi;
        }
        if (key == "transport") {
            return Role::Transport;
        }
        return Role::Other;
    }

    bool open(bool array) {
        if (frames_.empty()) {
            frames_.emplace_back(Role::Root, array, "");
            return true;
        }
        Frame child(childRole(frames_.back(), array), array, memberPath());
        advance();
        frames_.push_back(std::move(child));
        return true;
    }

    static bool isPathKey(const Frame& parent, const std::string& key) {
        if (contains(kPathKeys, key)) {
            return true;
        }
        // "path" is a file (rule sets, the cache file, hosts files, geo databases) everywhere
        // but in a transport, where it is the HTTP path of the request.
        if (key == "path") {
            return parent.role != Role::Transport;
        }
        return parent.role == Role::Log && key == "output";
    }

    bool checkString(Frame& parent, const std::string& key, const std::string& path,
                     const std::string& value) {
        if (parent.role == Role::PathList || (!parent.array && isPathKey(parent, key))) {
            if (!staysInWorkingDirectory(value)) {
                return refuse(path, "names a path outside the state directory");
            }
            return true;
        }
        if (parent.array) {
            return true;
        }
        if (key == "executable_path") {
            return refuse(path, "runs another program");
        }
        switch (parent.role) {
            case Role::Outbound:
            case Role::Endpoint:
                if (key == "type") {
                    if (value == "tor") {
                        return refuse(path, "runs another program");
                    }
                    if (!contains(kAllowedOutboundTypes, value)) {
                        return refuse(path, "type not allowed");
                    }
                }
                break;
            case Role::Inbound:
                if (key == "type") {
                    parent.type = value;
                } else if (key == "listen") {
                    if (!isLoopbackAddress(value)) {
                        return refuse(path, "listens on an address other than loopback");
                    }
                    parent.listens = true;
                }
                break;
            case Role::ClashApi:
                if (key == "external_controller") {
                    if (!value.empty() && !isLoopbackHostPort(value)) {
                        return refuse(path, "listens on an address other than loopback");
                    }
                    parent.controller = value;
                } else if (key == "secret") {
                    parent.secret = value;
                }
                break;
            case Role::V2rayApi:
                if (key == "listen" && !value.empty() && !isLoopbackHostPort(value)) {
                    return refuse(path, "listens on an address other than loopback");
                }
                break;
            default:
                break;
        }
        return true;
    }

    bool refuse(const std::string& path, const std::string& reason) {
        refusal = Error{"unsafe config: " + (path.empty() ? reason : path + ": " + reason)};
        return false;
    }

    std::vector<Frame> frames_;
};

}  // namespace

Status validateTunnelConfig(std::string_view config) {
    ConfigChecker checker;
    nlohmann::json::sax_parse(config, &checker);
    if (checker.refusal) {
        return std::unexpected(*checker.refusal);
    }
    return {};
}

}  // namespace zemora
