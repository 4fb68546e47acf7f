// What the service log's appends promise on every platform.

#include "platform/log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using zemora::test::ScratchDir;

// The file must hold 8 * 200 = 1600 lines, none cut or mixed with another.
TEST(AppendToPrivateFileTest, LinesFromManyThreadsStayWhole) {
    const ScratchDir scratch;
    const auto file = scratch.path() / "service.log";
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    {
        // The jthreads join when this vector leaves its block, so the file is read only after the
        // last append has returned.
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
    std::ifstream in(file, std::ios::binary);
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(line.ends_with(std::string(300, 'x'))) << "a line was split: " << line;
        // Keeps the part before the second colon: "3:17:xxx..." gives "3:17". Thread and index
        // make it unique, so a lost line leaves the set short.
        seen.insert(line.substr(0, line.find(':', line.find(':') + 1)));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace zemora::platform
