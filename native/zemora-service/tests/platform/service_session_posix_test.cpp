/*
 * Sets the two environment variables that startedByServiceManager() goes by, asks it once, and
 * compares the answer with the row. A start counts as the service manager's only when
 * ZEMORA_SERVICE_MANAGER is exactly "systemd" and INVOCATION_ID is not empty; each other row
 * breaks one or both conditions.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "environment_scope_posix.h"
#include "platform/service_session.h"

namespace zemora::platform {
namespace {

using test::EnvironmentScope;

// In the two variables, nullopt means absent, which is kept apart from a variable that is set but
// empty.
struct SessionCase {
    const char* name;
    std::optional<std::string> marker;      // ZEMORA_SERVICE_MANAGER
    std::optional<std::string> invocation;  // INVOCATION_ID
    bool byServiceManager;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const SessionCase& row, std::ostream* out) {
    *out << row.name;
}

class ServiceSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(ServiceSessionTest, OnlyTheUnitsEnvironmentUnderSystemdMakesAServiceStart) {
    // Both variables are set up in every row, even as absent, because the test run may itself have
    // inherited INVOCATION_ID from a systemd unit.
    const EnvironmentScope marker("ZEMORA_SERVICE_MANAGER", GetParam().marker);
    const EnvironmentScope invocation("INVOCATION_ID", GetParam().invocation);
    const auto started = startedByServiceManager();
    // A console start is a successful result of false, not an error.
    ASSERT_TRUE(started) << started.error().text;
    EXPECT_EQ(*started, GetParam().byServiceManager);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ServiceSessionTest,
    ::testing::Values(
        SessionCase{"Console", std::nullopt, std::nullopt, false},
        // A terminal that runs as a systemd user unit hands INVOCATION_ID to its shells.
        SessionCase{"ShellOfATerminalUnit", std::nullopt, "0123456789abcdef0123456789abcdef",
                    false},
        SessionCase{"MarkerWithoutSystemd", "systemd", std::nullopt, false},
        SessionCase{"MarkerWithAnotherValue", "yes", "0123456789abcdef0123456789abcdef", false},
        SessionCase{"EmptyInvocation", "systemd", "", false},
        SessionCase{"StartedByTheUnit", "systemd", "0123456789abcdef0123456789abcdef", true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::platform
