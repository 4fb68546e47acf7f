/*
 * Walks a configuration's JSON events with a stack of open containers and compares values with
 * what the vocabulary expects at that place. A scalar or container goes through expected(), which
 * reads the innermost frame; open() then pushes a frame for a container, while scalar() tests the
 * value on the spot. In an object key() picks the member by which the following value is judged,
 * so it must come first. Objects of typed sections get a second look in endObject(), once their
 * type is known. The first refusal stays in refusal_, and verdict() reports it.
 */
#include "checks/config_checker.h"

#include "checks/go_key_fold.h"

namespace zemora {
namespace {

using vocabulary::Key;
using vocabulary::Section;
using vocabulary::Shape;

// A map's names show in a refusal's path up to this length.
constexpr std::size_t kShownNameLength = 64;

const vocabulary::Type* typeNamed(const Section& section, std::string_view name) {
    for (const auto& type : section.types) {
        if (type.name == name) {
            return &type;
        }
    }
    return nullptr;
}

}  // namespace

ConfigChecker::Expected ConfigChecker::expected() const {
    if (depth_ == 0) {
        return {Shape::Object, &vocabulary::configuration(), nullptr};
    }
    const Frame& top = frames_[depth_ - 1];
    switch (top.kind) {
        case Kind::Object:
            return {top.member->shape, top.member->section, top.member->rule};
        case Kind::ObjectList:
            return {Shape::Object, top.section, nullptr};
        case Kind::ScalarList:
            return {Shape::Scalar, nullptr, top.rule};
        case Kind::Map:
            return {Shape::Scalars, nullptr, nullptr};
    }
    return {Shape::Scalar, nullptr, nullptr};
}

// Moves past a value once it is accepted. Only lists count their elements; an object's next member
// is set by key(), and at depth 0 the single root value is now used up.
void ConfigChecker::advance() {
    if (depth_ == 0) {
        rootDone_ = true;
        return;
    }
    Frame& top = frames_[depth_ - 1];
    if (top.kind == Kind::ObjectList || top.kind == Kind::ScalarList) {
        ++top.index;
    }
}

bool ConfigChecker::null() {
    if (refusal_) {
        return false;
    }
    return refuse(memberPath());
}

bool ConfigChecker::scalar(bool isString, std::string_view value) {
    if (refusal_) {
        return false;
    }
    if (depth_ == 0) {
        return refuse("");
    }
    const Expected next = expected();
    if (next.shape != Shape::Scalar && next.shape != Shape::Scalars) {
        return refuse(memberPath());
    }
    // Numbers and booleans arrive with an empty value, so isString is tested before the rule runs:
    // a "url" of 5 is refused without calling isWebAddress().
    if (next.rule != nullptr && (!isString || !next.rule(value))) {
        return refuse(memberPath());
    }
    Frame& top = frames_[depth_ - 1];
    // member->name is the vocabulary's spelling, so "TYPE" counts too. In a section without types,
    // such as the route rules, "type" is an ordinary key under its own rule.
    if (top.kind == Kind::Object && !top.section->types.empty() && top.member->name == "type") {
        if (!isString || !takeType(value)) {
            return refuse(memberPath());
        }
    }
    advance();
    return true;
}

bool ConfigChecker::takeType(std::string_view value) {
    Frame& top = frames_[depth_ - 1];
    top.type = typeNamed(*top.section, value);
    top.typed = true;
    return top.type != nullptr;
}

bool ConfigChecker::open(bool array) {
    if (refusal_) {
        return false;
    }
    // Without this a second root value would be checked as a fresh configuration.
    if (depth_ == 0 && rootDone_) {
        return refuse("");
    }
    const Expected next = expected();
    // push() writes to frames_[depth_] unchecked, so a full stack has to be caught here.
    if (depth_ == kMaxDepth) {
        return refuse(memberPath());
    }
    if (array) {
        if (next.shape == Shape::Objects) {
            return push(Kind::ObjectList, next.section, nullptr);
        }
        // A list of scalars only where a key takes one (never inside such a list).
        if (next.shape == Shape::Scalars) {
            return push(Kind::ScalarList, nullptr, next.rule);
        }
        return refuse(memberPath());
    }
    if (next.shape == Shape::Object) {
        return push(Kind::Object, next.section, nullptr);
    }
    if (next.shape == Shape::Map) {
        return push(Kind::Map, nullptr, nullptr);
    }
    return refuse(memberPath());
}

bool ConfigChecker::push(Kind kind, const Section* section, vocabulary::ValueRule rule) {
    // Runs while the parent is still the innermost frame, so a list's index already points past
    // the element being opened; appendMember() takes that one off again.
    advance();
    // Frames are reused by later containers, so every field is reset; a leftover bit in seen would
    // refuse a key as a duplicate.
    Frame& frame = frames_[depth_++];
    frame.kind = kind;
    frame.section = section;
    frame.member = nullptr;
    frame.seen.reset();
    frame.type = nullptr;
    frame.typed = false;
    frame.index = 0;
    frame.name.clear();
    frame.rule = rule;
    return true;
}

bool ConfigChecker::key(std::string_view name) {
    if (refusal_) {
        return false;
    }
    Frame& top = frames_[depth_ - 1];
    if (top.kind == Kind::Map) {
        top.name.assign(name.substr(0, kShownNameLength));
        return true;
    }
    const auto refuseKey = [&] {
        std::string path = containerPath(depth_);
        if (!path.empty()) {
            path += '.';
        }
        path += name;
        return refuse(path);
    };
    const auto folded = GoFoldedKey::of(name);
    if (!folded) {
        return refuseKey();
    }
    const auto& keys = top.section->keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (folded->matches(keys[i].name)) {
            if (top.seen.test(i)) {
                return refuseKey();  // a second key that the program reads as the same
            }
            // Bit i stands for keys[i], also when closeTyped() reads it, so a section may hold no
            // more than kMaxKeys keys.
            top.seen.set(i);
            top.member = &keys[i];
            return true;
        }
    }
    return refuseKey();
}

// Checks the keys seen against the type, which has to wait because "type" may come last. With
// {"server": "x", "type": "block"} as the first outbound, "server" passes key(), but block does
// not list it, so the refusal names outbounds[0].server.
bool ConfigChecker::closeTyped(const Frame& frame) {
    const Section& section = *frame.section;
    const vocabulary::Type* type = frame.typed ? frame.type : section.untypedAs;
    std::string path = containerPath(depth_);
    const auto refuseMember = [&](std::string_view name) {
        if (!path.empty()) {
            path += '.';
        }
        path += name;
        return refuse(path);
    };
    if (type == nullptr) {
        return refuseMember("type");
    }
    for (std::size_t i = 0; i < section.keys.size(); ++i) {
        const std::string_view name = section.keys[i].name;
        if (frame.seen.test(i) && !vocabulary::listed(section.common, name) &&
            !vocabulary::listed(type->keys, name) &&
            !(type->withDialKeys && vocabulary::listed(vocabulary::kDialKeys, name))) {
            return refuseMember(name);
        }
    }
    return true;
}

bool ConfigChecker::endObject() {
    if (refusal_) {
        return false;
    }
    const Frame& top = frames_[depth_ - 1];
    // Has to run before depth_ drops: containerPath(depth_) leaves out the innermost frame, and
    // one level less would lose a list element's index.
    if (top.kind == Kind::Object && !top.section->types.empty() && !closeTyped(top)) {
        return false;
    }
    --depth_;
    return true;
}

bool ConfigChecker::endArray() {
    if (refusal_) {
        return false;
    }
    --depth_;
    return true;
}

void ConfigChecker::notJson() {
    if (!refusal_) {
        refusal_ = Error{"unsafe config: not JSON"};
    }
}

// Looks at refusal_ alone, so it means something only after the whole value has been fed, with
// notJson() called if the scan failed.
Result<CheckedConfig> ConfigChecker::verdict(std::string_view bytes) const {
    if (refusal_) {
        return std::unexpected(*refusal_);
    }
    return CheckedConfig(bytes);
}

void ConfigChecker::appendMember(std::string& path, const Frame& frame, bool opened) {
    switch (frame.kind) {
        case Kind::ObjectList:
        case Kind::ScalarList:
            // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "[" + to_string(…).
            path += '[';
            // An element refused as a value has not been counted yet, so index is its own. One
            // already opened has been: inside the first element index is 1 and the path shows [0].
            path += std::to_string(frame.index - (opened ? 1 : 0));
            path += ']';
            return;
        case Kind::Object:
        case Kind::Map:
            if (!path.empty()) {
                path += '.';
            }
            path += frame.kind == Kind::Map ? std::string_view(frame.name) : frame.member->name;
            return;
    }
}

std::string ConfigChecker::containerPath(std::size_t depth) const {
    std::string path;
    for (std::size_t level = 1; level < depth; ++level) {
        appendMember(path, frames_[level - 1], true);
    }
    return path;
}

std::string ConfigChecker::memberPath() const {
    if (depth_ == 0) {
        return {};
    }
    std::string path = containerPath(depth_);
    appendMember(path, frames_[depth_ - 1], false);
    return path;
}

bool ConfigChecker::refuse(const std::string& path) {
    if (!refusal_) {
        refusal_ =
            Error{"unsafe config: " + (path.empty() ? std::string() : path + ": ") + "not allowed"};
    }
    return false;
}

}  // namespace zemora
