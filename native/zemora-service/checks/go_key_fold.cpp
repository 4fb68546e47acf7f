/*
 * Folds a key to upper-case ASCII so that names can be compared regardless of case, including a
 * few non-ASCII characters that count as ASCII letters. of() builds the folded bytes once, and
 * matches() then compares them with one candidate name after another.
 */
#include "go_key_fold.h"

namespace zemora {
namespace {

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The ASCII fold of the two- and three-byte UTF-8 characters that have one, or 0.
char asciiFoldOf(std::string_view sequence) {
    if (sequence == "\xC5\xBF") {  // U+017F LATIN SMALL LETTER LONG S
        return 'S';
    }
    if (sequence == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
        return 'K';
    }
    if (sequence == "\xC4\xB0" || sequence == "\xC4\xB1") {  // U+0130, U+0131
        return 'I';
    }
    return 0;
}

std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return 2;
}

}  // namespace

std::optional<GoFoldedKey> GoFoldedKey::of(std::string_view key) {
    GoFoldedKey folded;
    std::size_t at = 0;
    while (at < key.size()) {
        if (folded.size_ == kCapacity) {
            return std::nullopt;
        }
        const auto lead = static_cast<unsigned char>(key[at]);
        if (lead < 0x80) {
            folded.bytes_[folded.size_++] = upperAscii(key[at]);
            ++at;
            continue;
        }
        const std::size_t length = sequenceLength(lead);
        // A sequence cut off by the end of the key comes out shorter, has no fold and so ends in
        // nullopt.
        const char ascii = asciiFoldOf(key.substr(at, length));
        if (ascii == 0) {
            return std::nullopt;
        }
        folded.bytes_[folded.size_++] = ascii;
        at += length;
    }
    return folded;
}

bool GoFoldedKey::matches(std::string_view name) const {
    // Lengths are compared after folding: "server" written with U+017F for its first letter has 7
    // bytes, but size_ is 6 and it matches.
    if (name.size() != size_) {
        return false;
    }
    for (std::size_t i = 0; i < size_; ++i) {
        if (upperAscii(name[i]) != bytes_[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace zemora
