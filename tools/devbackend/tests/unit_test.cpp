// The pieces of the stand-in that need no server: time arithmetic, loopback addresses and
// the digest.

#include <gtest/gtest.h>

#include "clock.h"
#include "options.h"
#include "sha256.h"

namespace zemora::devbackend {
namespace {

// Adds the hours to midnight UTC of the given day. The date is not checked, so callers must pass
// one that exists.
TimePoint at(int year, unsigned month, unsigned day, int hour = 0) {
    return std::chrono::sys_days(std::chrono::year_month_day(
               std::chrono::year(year), std::chrono::month(month), std::chrono::day(day))) +
           std::chrono::hours(hour);
}

struct MonthCase {
    TimePoint from;
    int months;
    std::string expected;
};

class AddMonthsTest : public ::testing::TestWithParam<MonthCase> {};

// The result is compared as ISO text, so a row fails if either addMonths or isoTime is wrong.
TEST_P(AddMonthsTest, KeepsTheDayWhereTheMonthHasIt) {
    EXPECT_EQ(isoTime(addMonths(GetParam().from, GetParam().months)), GetParam().expected);
}

// A day the target month lacks becomes its last day and does not run over into the next: 31
// January plus one month gives 28 February in 2025 and 29 in the leap year 2024. 30 November plus
// three also crosses the year.
INSTANTIATE_TEST_SUITE_P(
    Dates, AddMonthsTest,
    ::testing::Values(MonthCase{at(2025, 3, 15, 10), 1, "2025-04-15T10:00:00Z"},
                      MonthCase{at(2025, 1, 31, 23), 1, "2025-02-28T23:00:00Z"},
                      MonthCase{at(2024, 1, 31), 1, "2024-02-29T00:00:00Z"},
                      MonthCase{at(2025, 11, 30), 3, "2026-02-28T00:00:00Z"},
                      MonthCase{at(2025, 6, 1), 12, "2026-06-01T00:00:00Z"}));

TEST(Clock, AdvanceMovesNowAndResetTakesItBack) {
    Clock clock;
    auto before = clock.now();

    clock.advance(std::chrono::hours(48));
    auto later = clock.now();
    clock.reset();

    // Real time passes between the two readings, so the difference may exceed 48 hours but not
    // fall short. After the reset less than an hour may remain.
    EXPECT_GE(later - before, std::chrono::hours(48));
    EXPECT_LT(clock.now() - before, std::chrono::hours(1));
}

class LoopbackTest : public ::testing::TestWithParam<std::pair<std::string, bool>> {};

TEST_P(LoopbackTest, TellsLoopbackFromEverythingElse) {
    EXPECT_EQ(isLoopbackHost(GetParam().first), GetParam().second) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LoopbackTest,
    ::testing::Values(std::pair{"127.0.0.1", true}, std::pair{"127.1.2.3", true},
                      std::pair{"localhost", true}, std::pair{"::1", true},
                      std::pair{"0.0.0.0", false}, std::pair{"10.0.0.1", false},
                      std::pair{"128.0.0.1", false}, std::pair{"127.0.0", false},
                      std::pair{"127.0.0.1.5", false}, std::pair{"127.0.0.256", false},
                      std::pair{"127.0.0.1x", false}, std::pair{"::", false},
                      std::pair{"example.com", false}, std::pair{"", false}));

TEST(Sha256, MatchesTheStandardVectors) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace zemora::devbackend
