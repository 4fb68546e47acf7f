/*
 * Checks appends to a log on Windows against real files in a scratch folder. The first append
 * creates the file and later ones go to its end, a missing folder comes back as the system's own
 * error text, and a reader with the file open does not block the writer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/log_file.h"
#include "platform/system_error_win32.h"
#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using zemora::test::ScratchDir;

TEST(AppendToPrivateFileTest, CreatesTheFileAndAppends) {
    const ScratchDir scratch;
    const auto file = scratch.path() / "service.log";
    ASSERT_TRUE(appendToPrivateFile(file, "first\n"));
    ASSERT_TRUE(appendToPrivateFile(file, "second\n"));
    EXPECT_EQ(zemora::test::readFileBytes(file), "first\nsecond\n");
}

TEST(AppendToPrivateFileTest, FailsWithTheSystemsTextWhenTheFolderIsMissing) {
    const ScratchDir scratch;
    const auto appended = appendToPrivateFile(scratch.path() / "missing" / "service.log", "x\n");
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error().text, systemErrorText(ERROR_PATH_NOT_FOUND));
}

TEST(AppendToPrivateFileTest, AReaderHoldingTheLogOpenDoesNotStopTheService) {
    const ScratchDir scratch;
    const auto file = scratch.path() / "service.log";
    ASSERT_TRUE(appendToPrivateFile(file, "before\n"));
    // This stream stays open across the next append, which must therefore succeed beside another
    // open handle.
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(appendToPrivateFile(file, "while read\n"));
    EXPECT_EQ(zemora::test::readFileBytes(file), "before\nwhile read\n");
}

}  // namespace
}  // namespace zemora::platform
