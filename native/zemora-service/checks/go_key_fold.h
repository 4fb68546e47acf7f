#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zemora {

// A configuration key as the tunnel program compares it with the names of its fields. It
// decodes JSON with Go's encoding/json rules: a key that matches no field exactly matches
// the field whose name is equal after folding, and each character is folded to the upper
// case of its lower case (simple case mappings, one character to one). So "Log", "LOG" and
// "lOg" are all "log", and so are forms with the non-ASCII partners of ASCII letters.
//
// Every name of the vocabulary is ASCII, so a key can only match one if every character of
// it folds into ASCII: ASCII itself, and the four characters whose simple mappings lead
// there: U+017F (long s, upper case S), U+212A (Kelvin sign, lower case k), U+0130 (I with
// dot above, lower case i) and U+0131 (dotless i, upper case I). Any other character folds
// outside ASCII and the key matches nothing.
class GoFoldedKey {
public:
    // Longer than any name of the vocabulary; a key that folds to more matches none.
    static constexpr std::size_t kCapacity = 48;

    // The fold of a decoded key (escapes already resolved, valid UTF-8); nullopt when it
    // cannot equal any ASCII name (a character folds outside ASCII, or it is too long).
    static std::optional<GoFoldedKey> of(std::string_view key);

    // The folded text: ASCII, upper case letters.
    std::string_view text() const { return {bytes_.data(), size_}; }

    // Whether an ASCII name (the vocabulary's spelling) folds to this key.
    bool matches(std::string_view name) const;

private:
    std::array<char, kCapacity> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace zemora
