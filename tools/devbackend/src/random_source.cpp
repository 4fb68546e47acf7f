/*
 * Draws random texts from one shared engine. hex passes through fromAlphabet, which takes the lock
 * itself, while uuid locks for its own draws and formats the bytes after releasing it.
 */
#include "random_source.h"

#include <array>
#include <cstdint>

namespace zemora::devbackend {

RandomSource::RandomSource() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    engine_.seed(seed);
}

std::string RandomSource::fromAlphabet(std::string_view alphabet, std::size_t count) {
    // The alphabet must not be empty, because the upper bound is its size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    text.reserve(count);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(alphabet[pick(engine_)]);
    }
    return text;
}

std::string RandomSource::hex(std::size_t bytes) {
    return fromAlphabet("0123456789abcdef", 2 * bytes);
}

std::string RandomSource::uuid() {
    std::array<std::uint8_t, 16> bytes{};
    {
        // Draws int and narrows it, since the standard does not allow this distribution for 8-bit
        // types.
        std::uniform_int_distribution<int> byte(0, 255);
        std::lock_guard lock(mutex_);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(byte(engine_));
        }
    }
    // Fixes the version and variant bits: a byte 6 of 0xAB becomes 0x4B, and a byte 8 of 0xFF
    // becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace zemora::devbackend
