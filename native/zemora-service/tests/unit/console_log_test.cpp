#include "console_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zemora {
namespace {

// Sets only the three fields the prefix shows; the rest stay zero, so the result is not a full
// date.
std::tm timeOfDay(int hour, int minute, int second) {
    std::tm time{};
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

struct LineCase {
    const char* name;
    std::tm time;
    std::string message;
    std::string line;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class ConsoleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLineTest, PrefixesTheTimeOfDay) {
    EXPECT_EQ(consoleLine(GetParam().time, GetParam().message), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ConsoleLineTest,
    ::testing::Values(
        LineCase{"SingleDigitsPadded", timeOfDay(7, 5, 9), "tunnel started",
                 "07:05:09 tunnel started\n"},
        LineCase{"Afternoon", timeOfDay(14, 3, 59), "listening on x", "14:03:59 listening on x\n"},
        LineCase{"Midnight", timeOfDay(0, 0, 0), "", "00:00:00 \n"},
        LineCase{"LeapSecond", timeOfDay(23, 59, 60), "m", "23:59:60 m\n"},
        LineCase{"PercentSignsKept", timeOfDay(1, 2, 3), "100% %s %v", "01:02:03 100% %s %v\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ConsoleLog, WritesOneLinePerMessage) {
    std::ostringstream out;
    const auto logf = makeConsoleLogf(out, [] { return timeOfDay(9, 8, 7); });
    logf("tunnel started");
    logf("tunnel stopped");
    EXPECT_EQ(out.str(), "09:08:07 tunnel started\n09:08:07 tunnel stopped\n");
}

TEST(ConsoleLog, ConcurrentLinesNeverMix) {
    std::ostringstream out;
    const auto logf = makeConsoleLogf(out, [] { return timeOfDay(12, 0, 0); });
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    {
        // The threads join when this block ends, so out is complete and no longer written to when
        // it is read below.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&logf, t] {
                for (int i = 0; i < kLines; ++i) {
                    logf("writer " + std::to_string(t) + " says " + std::string(40, 'a' + t));
                }
            });
        }
    }
    std::istringstream lines(out.str());
    // The group takes the first letter and \2{39} demands the same one 39 times more, 40 in all:
    // writer 3 must show 40 times d. Text from another writer inside a line breaks the match.
    const std::regex shape(R"(12:00:00 writer (\d) says ([a-h])\2{39})");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    }
    // Catches lost lines, which the pattern cannot see: 8 times 300 makes 2400.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(ConsoleLog, ProductionLoggerUsesTheLocalTime) {
    testing::internal::CaptureStdout();
    consoleLogf()("hello");
    const std::string line = testing::internal::GetCapturedStdout();
    // The seconds may begin with 6 to leave room for a leap second, 60.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(([01]\d|2[0-3]):[0-5]\d:[0-6]\d hello\n)")))
        << line;
}

}  // namespace
}  // namespace zemora
