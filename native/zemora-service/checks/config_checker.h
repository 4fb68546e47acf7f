#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "checks/config_vocabulary.h"
#include "error.h"

namespace zemora {

// The bytes of a tunnel configuration that has passed the checks. Only a ConfigChecker makes
// one, so whoever takes one need not check again. It refers to the bytes it was made from and
// is valid as long as they are.
class CheckedConfig {
public:
    std::string_view bytes() const { return bytes_; }

private:
    friend class ConfigChecker;
    explicit CheckedConfig(std::string_view bytes) : bytes_(bytes) {}
    std::string_view bytes_;
};

// The allow-list of a tunnel configuration (the vocabulary of checks/config_vocabulary.cpp)
// as a handler of a JsonScanner's events, so that it runs over the bytes as they are read,
// without building a document: on its own (checkTunnelConfig) or in the same pass that
// decodes a request line. Keys are read as the tunnel program reads them (GoFoldedKey): a key
// of the vocabulary in any case or fold matches, two keys of one object that fold to the same
// name are refused (the program would let the later one replace or merge into the earlier),
// and so is every null (the program would reset the field). The refusal is
// "unsafe config: <key path>: not allowed", the path as in "route.rule_set[0].path", with the
// vocabulary's spelling of every key but the last, which is given as sent.
//
// Its memory is fixed: at most kMaxDepth open containers are followed, and a deeper one is
// refused when it opens. After the first refusal it refuses everything.
class ConfigChecker {
public:
    static constexpr std::size_t kMaxDepth = 32;

    bool null();
    bool boolean(bool) { return scalar(false, {}); }
    bool number(std::string_view) { return scalar(false, {}); }
    bool string(std::string_view value) { return scalar(true, value); }
    bool key(std::string_view name);
    bool startObject() { return open(false); }
    bool startArray() { return open(true); }
    bool endObject();
    bool endArray();
    // The text turned out not to be JSON: refused as "not JSON" unless refused already.
    void notJson();

    const std::optional<Error>& refusal() const { return refusal_; }
    // The verdict on the value whose events this checker was fed, bytes being its exact text.
    Result<CheckedConfig> verdict(std::string_view bytes) const;

private:
    enum class Kind : unsigned char { Object, ObjectList, ScalarList, Map };

    // One open container. Where it sits is its parent's current member, so it keeps no path.
    struct Frame {
        Kind kind = Kind::Object;
        const vocabulary::Section* section = nullptr;
        // Object: the key whose value comes next, and the keys seen so far.
        const vocabulary::Key* member = nullptr;
        std::bitset<vocabulary::kMaxKeys> seen;
        // Typed sections: the type given, and whether one was.
        const vocabulary::Type* type = nullptr;
        bool typed = false;
        // Lists: the index of the next element.
        std::size_t index = 0;
        // Map: the current name, as far as a refusal's path shows it.
        std::string name;
        // The rule a list's strings follow (a Scalars key's).
        vocabulary::ValueRule rule = nullptr;
    };

    // What the next value of the innermost container may be.
    struct Expected {
        vocabulary::Shape shape;
        const vocabulary::Section* section;
        vocabulary::ValueRule rule;
    };

    bool scalar(bool isString, std::string_view value);
    bool open(bool array);
    Expected expected() const;
    bool push(Kind kind, const vocabulary::Section* section, vocabulary::ValueRule rule);
    bool takeType(std::string_view value);
    bool closeTyped(const Frame& frame);
    void advance();

    // The path of the container at depth (1 for the top-level object) and of the current
    // member of the innermost one; both only for a refusal.
    std::string containerPath(std::size_t depth) const;
    std::string memberPath() const;
    static void appendMember(std::string& path, const Frame& frame, bool opened);
    bool refuse(const std::string& path);

    std::array<Frame, kMaxDepth> frames_;
    std::size_t depth_ = 0;
    bool rootDone_ = false;
    std::optional<Error> refusal_;
};

}  // namespace zemora
