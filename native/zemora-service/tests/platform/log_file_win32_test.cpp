#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log_file.h"
#include "platform/system_error_win32.h"
#include "scratch_dir_win32.h"

namespace zemora::platform {
namespace {

using test::ScratchDir;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AppendToPrivateFileTest, CreatesTheFileAndAppends) {
    const ScratchDir scratch;
    const auto file = scratch.path() / "service.log";
    ASSERT_TRUE(appendToPrivateFile(file, "first\n"));
    ASSERT_TRUE(appendToPrivateFile(file, "second\n"));
    EXPECT_EQ(readFile(file), "first\nsecond\n");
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
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(appendToPrivateFile(file, "while read\n"));
    EXPECT_EQ(readFile(file), "before\nwhile read\n");
}

TEST(AppendToPrivateFileTest, LinesFromManyThreadsStayWhole) {
    const ScratchDir scratch;
    const auto file = scratch.path() / "service.log";
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&, t] {
                for (int i = 0; i < kLines; ++i) {
                    const std::string line =
                        std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(300, 'x');
                    (void)appendToPrivateFile(file, line + "\n");
                }
            });
        }
    }
    std::istringstream lines(readFile(file));
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line.ends_with(std::string(300, 'x'))) << "a line was split: " << line;
        seen.insert(line.substr(0, line.find(':', line.find(':') + 1)));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace zemora::platform
