#include "config_checker.h"

#include <algorithm>
#include <array>
#include <utility>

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

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool ConfigChecker::checkedString(std::string_view value) {
    if (frames_.empty()) {
        return !refusal_;
    }
    const std::size_t index = frames_.back().index;
    advance();
    return checkString(index, value);
}

bool ConfigChecker::key(std::string_view name) {
    // Assigned, not rebuilt: the key's buffer is reused from member to member.
    frames_.back().key.assign(name);
    return !refusal_;
}

bool ConfigChecker::endArray() {
    frames_.pop_back();
    return !refusal_;
}

bool ConfigChecker::endObject() {
    const Role role = frames_.back().role;
    if (!refusal_ && hasFacts(role)) {
        const Facts& done = facts_.back();
        if (role == Role::Inbound) {
            // A tun inbound has no socket of its own; every other kind listens.
            if (done.type != "tun" && !done.listens) {
                refuse(framePath(frames_.size()) + ".listen", "no loopback listen address");
            }
        } else if (!done.controller.empty() && done.secret.empty()) {
            refuse(framePath(frames_.size()) + ".secret", "control API without a secret");
        }
    }
    if (hasFacts(role)) {
        facts_.pop_back();
    }
    frames_.pop_back();
    return !refusal_;
}

void ConfigChecker::notJson() {
    refuse("", "not JSON");
}

Result<CheckedConfig> ConfigChecker::verdict(std::string_view bytes) const {
    if (refusal_) {
        return std::unexpected(*refusal_);
    }
    return CheckedConfig(bytes);
}

bool ConfigChecker::scalar() {
    if (!frames_.empty()) {
        advance();
    }
    return !refusal_;
}

void ConfigChecker::appendMember(std::string& path, const Frame& parent, std::size_t index) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "[" + std::to_string(…).
    if (parent.array) {
        path += '[';
        path += std::to_string(index);
        path += ']';
        return;
    }
    if (!path.empty()) {
        path += '.';
    }
    path += parent.key;
}

std::string ConfigChecker::framePath(std::size_t depth) const {
    std::string path;
    // An open frame is its parent's current member: the parent's key, or the element before
    // the parent's next index (counted when the frame was opened).
    for (std::size_t level = 1; level < depth; ++level) {
        const Frame& parent = frames_[level - 1];
        appendMember(path, parent, parent.index - (parent.array ? 1 : 0));
    }
    return path;
}

std::string ConfigChecker::memberPath(std::size_t index) const {
    std::string path = framePath(frames_.size());
    appendMember(path, frames_.back(), index);
    return path;
}

void ConfigChecker::advance() {
    if (frames_.back().array) {
        ++frames_.back().index;
    }
}

ConfigChecker::Role ConfigChecker::childRole(const Frame& parent, bool array) const {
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

bool ConfigChecker::open(bool array) {
    if (frames_.empty()) {
        frames_.emplace_back(Role::Root, array);
        return !refusal_;
    }
    const Role role = childRole(frames_.back(), array);
    advance();
    frames_.emplace_back(role, array);
    if (hasFacts(role)) {
        facts_.emplace_back();
    }
    return !refusal_;
}

bool ConfigChecker::isPathKey(const Frame& parent, std::string_view key) {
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

bool ConfigChecker::checkString(std::size_t index, std::string_view value) {
    if (refusal_) {
        return false;
    }
    const Frame& parent = frames_.back();
    const auto path = [&] { return memberPath(index); };
    if (parent.role == Role::PathList || (!parent.array && isPathKey(parent, parent.key))) {
        if (!staysInWorkingDirectory(value)) {
            return refuse(path(), "names a path outside the state directory");
        }
        return true;
    }
    if (parent.array) {
        return true;
    }
    const std::string& key = parent.key;
    if (key == "executable_path") {
        return refuse(path(), "runs another program");
    }
    switch (parent.role) {
        case Role::Outbound:
        case Role::Endpoint:
            if (key == "type") {
                if (value == "tor") {
                    return refuse(path(), "runs another program");
                }
                if (!contains(kAllowedOutboundTypes, value)) {
                    return refuse(path(), "type not allowed");
                }
            }
            break;
        case Role::Inbound:
            if (key == "type") {
                facts_.back().type.assign(value);
            } else if (key == "listen") {
                if (!isLoopbackAddress(value)) {
                    return refuse(path(), "listens on an address other than loopback");
                }
                facts_.back().listens = true;
            }
            break;
        case Role::ClashApi:
            if (key == "external_controller") {
                if (!value.empty() && !isLoopbackHostPort(value)) {
                    return refuse(path(), "listens on an address other than loopback");
                }
                facts_.back().controller.assign(value);
            } else if (key == "secret") {
                facts_.back().secret.assign(value);
            }
            break;
        case Role::V2rayApi:
            if (key == "listen" && !value.empty() && !isLoopbackHostPort(value)) {
                return refuse(path(), "listens on an address other than loopback");
            }
            break;
        default:
            break;
    }
    return true;
}

bool ConfigChecker::refuse(const std::string& path, const std::string& reason) {
    if (!refusal_) {
        refusal_ = Error{"unsafe config: " + (path.empty() ? reason : path + ": " + reason)};
    }
    return false;
}

}  // namespace zemora
