#pragma once

#include <cstddef>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace zemora::devbackend {

// Random texts for numbers, tokens, codes and ids. Shared by the server's threads, so every
// draw takes the lock.
class RandomSource {
public:
    RandomSource();

    // count characters, each drawn uniformly from alphabet.
    std::string fromAlphabet(std::string_view alphabet, std::size_t count);
    std::string digits(std::size_t count) { return fromAlphabet("0123456789", count); }
    // 2 * bytes lower-case hexadecimal digits.
    std::string hex(std::size_t bytes);
    // A version-4 UUID in canonical lower-case form.
    std::string uuid();

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace zemora::devbackend
