#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace zemora::vocabulary {

// What the value of a key may be. Null is never one of them: in the tunnel program a null
// resets a field to nothing, which no section of a client configuration needs.
enum class Shape : unsigned char {
    Scalar,   // a string, number or boolean
    Scalars,  // a scalar, or a list of scalars
    Map,      // an object of free names (HTTP headers), each a scalar or a list of scalars
    Object,   // an object of the key's section
    Objects,  // a list of objects of the key's section
};

// A test that a string value must pass, where the key's meaning asks for one. A key with a
// rule takes no number or boolean.
using ValueRule = bool (*)(std::string_view);

struct Section;

struct Key {
    std::string_view name;  // as the tunnel program names the field
    Shape shape;
    const Section* section = nullptr;  // Object and Objects
    ValueRule rule = nullptr;
};

// One "type" of a typed section and the keys it takes besides the section's common ones,
// blank-separated. withDialKeys: it also takes the keys of a connection it dials (kDialKeys).
struct Type {
    std::string_view name;
    std::string_view keys;
    bool withDialKeys = false;
};

// A section: the keys its objects may hold. A typed section (one with types) decides on its
// object's keys once the whole object is read, by its "type" (a key of the section too);
// common names the keys every type takes. An object without "type" is of the type named
// untypedAs when that is set, and refused otherwise.
struct Section {
    std::string_view name;
    std::span<const Key> keys;
    std::span<const Type> types = {};
    std::string_view common = {};
    const Type* untypedAs = nullptr;
};

// The keys of a connection that an outbound or a DNS server dials.
inline constexpr std::string_view kDialKeys =
    "detour connect_timeout tcp_fast_open tcp_multi_path udp_fragment domain_strategy "
    "fallback_delay domain_resolver";

// The whole configuration: the sections a client tunnel is made of.
const Section& configuration();

// Whether name is one of the blank-separated names in list.
bool listed(std::string_view list, std::string_view name);

// The most keys any section holds.
inline constexpr std::size_t kMaxKeys = 64;

}  // namespace zemora::vocabulary
