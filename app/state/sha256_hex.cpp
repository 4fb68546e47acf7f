/*
 * Writes each byte as two digits, high half first: 0xA7 becomes "a7", and 32 bytes give 64
 * characters.
 */
#include "state/sha256_digest.h"

std::string sha256HexOf(std::span<const unsigned char> digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}
