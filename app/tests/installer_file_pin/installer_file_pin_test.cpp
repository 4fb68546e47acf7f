// The installer pin on real files, on every platform: what it reads and what it refuses.

#include "state/installer_file_pin.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "installer_file_pin_fixture.h"

namespace {

std::string patternOf(std::size_t size) {
    std::string bytes(size, '\0');
    // A xorshift generator with a fixed start: the same size gives the same bytes on each run, and
    // a lost, repeated or swapped piece changes the result. The start must not be zero, since zero
    // would stay zero through all three shifts.
    std::uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

class InstallerFilePinRead : public InstallerFilePinTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(InstallerFilePinRead, ReadsTheWholeFileInPieces) {
    const std::string content = patternOf(GetParam());
    const auto path = write("zemora-update-42.exe", content);
    InstallerFilePin pin(path);

    std::string read;
    // When each read fills the buffer, 200000 bytes take 48 full pieces and a last one of 3536,
    // while a file of 4093 ends exactly on the buffer's edge.
    std::array<char, 4093> buffer{};
    while (const std::size_t count = pin.read(buffer)) {
        read.append(buffer.data(), count);
    }

    EXPECT_EQ(read.size(), content.size());
    // Compared as a bool, so a mismatch does not print both contents.
    EXPECT_TRUE(read == content);
    // The end must stay the end: another read still gives 0.
    EXPECT_EQ(pin.read(buffer), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InstallerFilePinRead,
                         ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{4093},
                                           std::size_t{200000}));

TEST_F(InstallerFilePinTest, MissingFileIsRefused) {
    EXPECT_THROW(InstallerFilePin(folder() / "absent.exe"), std::system_error);
}

TEST_F(InstallerFilePinTest, FolderIsRefused) {
    std::filesystem::create_directory(folder() / "a-folder.exe");

    EXPECT_THROW(InstallerFilePin(folder() / "a-folder.exe"), std::system_error);
}

}  // namespace
