#include <gtest/gtest.h>

#include "platform/service_session.h"

namespace zemora::platform {
namespace {

// A test run is a console program started by the test driver, never by the service manager.
// The service side is checked with a real service under the service manager elsewhere.
TEST(ServiceSessionTest, AConsoleRunIsNotTakenForTheServiceManagersStart) {
    const auto started = startedByServiceManager();
    ASSERT_TRUE(started) << started.error().text;
    EXPECT_FALSE(*started);
}

}  // namespace
}  // namespace zemora::platform
