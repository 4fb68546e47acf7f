/*
 * Checks the log from the inside out: the RFC 3339 stamp for a given calendar time and zone
 * offset, the line built around a stamp, and the logger that passes whole lines to an append
 * function. Stamps of local time are turned back into moments by momentOf, so the expectation
 * holds in whatever zone the machine is set to. The logger gets its stamp source and its append
 * function as arguments, which lets Appends record the exact path and bytes of each line.
 */
#include "file_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace zemora {
namespace {

using namespace std::chrono;

std::tm calendar(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    // std::tm counts years from 1900 and months from zero, so December 2026 is stored as 126 and
    // 11.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

struct StampCase {
    const char* name;
    // Positive east of UTC: -(3 * 3600 + 1800) is -12600 seconds and is written -03:30.
    long offsetSeconds;
    std::string stamp;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const StampCase& row, std::ostream* out) {
    *out << row.name;
}

class Rfc3339StampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(Rfc3339StampTest, WritesWholeSecondsAndTheZone) {
    EXPECT_EQ(rfc3339Stamp(calendar(2026, 12, 15, 7, 3, 59), GetParam().offsetSeconds),
              GetParam().stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Rfc3339StampTest,
    ::testing::Values(StampCase{"Utc", 0, "2026-12-15T07:03:59Z"},
                      StampCase{"EastWholeHour", 3600, "2026-12-15T07:03:59+01:00"},
                      StampCase{"WestWholeHour", -5 * 3600, "2026-12-15T07:03:59-05:00"},
                      StampCase{"EastHalfHour", 5 * 3600 + 1800, "2026-12-15T07:03:59+05:30"},
                      StampCase{"WestHalfHour", -(3 * 3600 + 1800), "2026-12-15T07:03:59-03:30"},
                      StampCase{"FarEast", 12 * 3600 + 45 * 60, "2026-12-15T07:03:59+12:45"},
                      StampCase{"FarWest", -12 * 3600, "2026-12-15T07:03:59-12:00"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Rfc3339StampTest, PadsEveryField) {
    // Year 987 needs a leading zero to fill four digits, and an offset of 60 seconds leaves zero
    // hours and one minute.
    EXPECT_EQ(rfc3339Stamp(calendar(987, 1, 2, 3, 4, 5), 60), "0987-01-02T03:04:05+00:01");
}

// Reads a stamp back into the moment it names.
sys_seconds momentOf(const std::string& stamp) {
    // Groups 1 to 6 are the date and time; 7 to 9 are the sign, hours and minutes of the offset
    // and stay unmatched for Z.
    static const std::regex form(
        R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:Z|([+-])(\d\d):(\d\d)))");
    std::smatch part;
    if (!std::regex_match(stamp, part, form)) {
        // An ASSERT macro returns without a value and would not compile here, so the failure is
        // recorded and the epoch returned.
        ADD_FAILURE() << "not an RFC 3339 stamp: " << stamp;
        return {};
    }
    const auto number = [&](int i) { return std::stoi(part[i].str()); };
    const sys_days date{year{number(1)} / month{unsigned(number(2))} / day{unsigned(number(3))}};
    const auto local = date + hours{number(4)} + minutes{number(5)} + seconds{number(6)};
    if (!part[7].matched) {
        return local;  // Z
    }
    const auto offset = hours{number(8)} + minutes{number(9)};
    // Clocks to the east run ahead of UTC, so their offset is taken off: 07:03:59+01:00 is
    // 06:03:59 in UTC.
    return part[7].str() == "+" ? local - offset : local + offset;
}

TEST(LocalRfc3339StampTest, NamesTheSameMomentInLocalTime) {
    // Whatever this machine's zone: a winter and a summer moment, and now.
    const std::vector<sys_seconds> moments{
        sys_days{2026y / January / 15} + 12h + 34min + 56s,
        sys_days{2026y / July / 1} + 23h + 59min + 59s,
        floor<seconds>(system_clock::now()),
    };
    for (const auto moment : moments) {
        // The added 400 ms must disappear from the stamp, leaving the whole second it started
        // from.
        EXPECT_EQ(momentOf(localRfc3339Stamp(moment + 400ms)), moment);
    }
}

TEST(FileLineTest, IsTheStampABlankTheMessageAndALineFeed) {
    EXPECT_EQ(fileLine("2026-12-15T07:03:59+00:00", "tunnel started"),
              "2026-12-15T07:03:59+00:00 tunnel started\n");
}

// Records what the logger appends, failing as told.
struct Appends {
    std::vector<std::pair<std::filesystem::path, std::string>> calls;
    bool failing = false;

    AppendFunction function() {
        // The lambda keeps a pointer to this object, so an Appends must outlive every logger given
        // its function.
        return [this](const std::filesystem::path& file, std::string_view bytes) -> Status {
            // Recorded before the failure is decided, so refused appends are counted too.
            calls.emplace_back(file, std::string(bytes));
            if (failing) {
                return fail("Permission denied");
            }
            return {};
        };
    }
};

TEST(FileLogfTest, AppendsOneWholeLinePerMessageToServiceLog) {
    Appends appends;
    const std::filesystem::path dir = std::filesystem::path("state") / "zemora";
    const auto logf = makeFileLogf(dir, appends.function(), [] { return std::string("STAMP"); });
    logf("listening on /run/zemora-vpn.sock");
    logf("tunnel started");
    ASSERT_EQ(appends.calls.size(), 2u);
    EXPECT_EQ(appends.calls[0].first, dir / "service.log");
    EXPECT_EQ(appends.calls[0].second, "STAMP listening on /run/zemora-vpn.sock\n");
    EXPECT_EQ(appends.calls[1].second, "STAMP tunnel started\n");
}

TEST(FileLogfTest, DropsLinesThatCannotBeWrittenAndGoesOn) {
    Appends appends;
    appends.failing = true;
    const auto logf = makeFileLogf(std::filesystem::path("state"), appends.function(),
                                   [] { return std::string("STAMP"); });
    logf("one");
    logf("two");
    // Two attempts for two messages: the first failure neither silences the logger nor leads to a
    // retry.
    EXPECT_EQ(appends.calls.size(), 2u);
}

TEST(FileLogfTest, DoesNothingWithoutAStateDirectory) {
    Appends appends;
    // The logger is built from an error instead of a path and must still be callable.
    const Result<std::filesystem::path> noDir = fail("ProgramData is not set");
    const auto logf = makeFileLogf(noDir, appends.function(), [] { return std::string("STAMP"); });
    logf("refusing to start: whatever");
    EXPECT_TRUE(appends.calls.empty());
}

}  // namespace
}  // namespace zemora
