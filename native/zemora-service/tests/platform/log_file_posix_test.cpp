/*
 * Checks appending to a private log on real files: what is created, what is refused and which
 * error comes back. Each test works in its own scratch directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/log_file.h"
#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using zemora::test::ScratchDir;

TEST(AppendToPrivateFileTest, CreatesTheFileForTheOwnerOnlyAndAppends) {
    const ScratchDir scratch;
    const auto file = scratch.path() / "service.log";
    ASSERT_TRUE(appendToPrivateFile(file, "first\n"));
    // The second call finds the file already there and must add to it, not replace it.
    ASSERT_TRUE(appendToPrivateFile(file, "second\n"));
    EXPECT_EQ(zemora::test::readFileBytes(file), "first\nsecond\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(AppendToPrivateFileTest, RefusesALinkPlantedInPlaceOfTheLog) {
    const ScratchDir scratch;
    const auto target = scratch.path() / "elsewhere";
    std::ofstream(target) << "keep\n";
    std::filesystem::create_symlink(target, scratch.path() / "service.log");
    // Both halves count: the call has to fail, and the link's target has to keep its old text.
    EXPECT_FALSE(appendToPrivateFile(scratch.path() / "service.log", "line\n"));
    EXPECT_EQ(zemora::test::readFileBytes(target), "keep\n");
}

TEST(AppendToPrivateFileTest, FailsWithTheSystemsTextWhenTheFolderIsMissing) {
    const ScratchDir scratch;
    const auto appended = appendToPrivateFile(scratch.path() / "missing" / "service.log", "x\n");
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error().text, "No such file or directory");
}

}  // namespace
}  // namespace zemora::platform
