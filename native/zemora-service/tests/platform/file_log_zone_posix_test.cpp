// The service log's time stamps in fixed time zones. The zone comes from TZ, which the C
// library reads again after tzset().

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <ostream>
#include <string>

#include "environment_scope_posix.h"
#include "file_log.h"

namespace zemora {
namespace {

using namespace std::chrono;
using platform::test::EnvironmentScope;

struct ZoneCase {
    const char* name;
    const char* tz;
    sys_seconds moment;
    std::string stamp;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ZoneCase& row, std::ostream* out) {
    *out << row.name;
}

class LocalStampZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalStampZoneTest, CarriesTheZonesOffsetAtThatMoment) {
    const EnvironmentScope zone("TZ", std::string(GetParam().tz));
    ::tzset();
    EXPECT_EQ(localRfc3339Stamp(GetParam().moment), GetParam().stamp);
}

constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

INSTANTIATE_TEST_SUITE_P(
    Rows, LocalStampZoneTest,
    ::testing::Values(ZoneCase{"Utc", "UTC0", sys_days{2026y / December / 15} + 7h + 3min + 59s,
                               "2026-12-15T07:03:59Z"},
                      ZoneCase{"WestInWinter", kNewYork, sys_days{2026y / January / 15} + 12h,
                               "2026-01-15T07:00:00-05:00"},
                      ZoneCase{"WestInSummer", kNewYork, sys_days{2026y / July / 1} + 12h,
                               "2026-07-01T08:00:00-04:00"},
                      ZoneCase{"EastHalfHourAcrossMidnight", "IST-5:30",
                               sys_days{2026y / March / 31} + 20h, "2026-04-01T01:30:00+05:30"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora
