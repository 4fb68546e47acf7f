// The installer's digest against the test vectors published with SHA-256 (FIPS 180-2 and the
// NIST examples), fed whole and in uneven pieces.

#include "state/sha256_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>

namespace {

// The name also becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct Vector {
    const char* name;
    std::string input;
    const char* digest;
};

// The 56 bytes of "two_blocks" fit one 64-byte block, but the padding byte and the 8-byte length
// bring them to 65, so a second block is needed.
const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"million_a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// googletest finds this by argument-dependent lookup and prints the short name instead of the
// struct's raw bytes.
void PrintTo(const Vector& vector, std::ostream* out) {
    *out << vector.name;
}

class Sha256DigestVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha256DigestVectors, Whole) {
    Sha256Digest digest;
    digest.add(GetParam().input);
    EXPECT_EQ(digest.hex(), GetParam().digest);
}

// Pieces that straddle the 64-byte blocks, as the download's reads do.
TEST_P(Sha256DigestVectors, InPieces) {
    const std::string& input = GetParam().input;
    Sha256Digest digest;
    std::size_t at = 0;
    // Pieces grow 1, 4, 13, 40, 121, so they end at 1, 5, 18, 58 and 179; the fifth crosses the
    // block edges at 64 and 128. Empty input skips the loop, and hex() is then asked without any
    // add().
    for (std::size_t piece = 1; at < input.size(); piece = piece * 3 + 1) {
        const std::size_t now = std::min(piece, input.size() - at);
        digest.add(std::string_view(input).substr(at, now));
        at += now;
    }
    EXPECT_EQ(digest.hex(), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(Published, Sha256DigestVectors, ::testing::ValuesIn(kVectors),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Sha256Hex, LowerCaseDigits) {
    // The first two bytes show that leading zeros are kept, two digits to a byte.
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(sha256HexOf(bytes), "000fa5ff");
}

}  // namespace
