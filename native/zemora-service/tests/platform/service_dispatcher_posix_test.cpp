/*
 * Runs a service body through runServiceDispatcher and sends the test process a real SIGTERM or
 * SIGINT from inside it. The signal has to come out of events.next() as a stop request, and the
 * body's return value has to come out as the dispatcher's result. The signal's handler is read
 * before and after the run to show that the dispatcher's hold on it ends with the call.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/service_dispatcher.h"

namespace zemora::platform {
namespace {

class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, ArrivesAsAStopRequestWithTheLastStatus) {
    struct sigaction before {};
    ::sigaction(GetParam(), nullptr, &before);

    const ServiceStatus running{.state = ServiceState::Running, .acceptsStop = true, .exitCode = 0};
    std::optional<ControlRequest> received;
    const auto ran = runServiceDispatcher(
        "ZemoraVPN", [&](const std::vector<std::string>& startArgs, HostEvents& events,
                         const std::function<void(const ServiceStatus&)>& report) {
            EXPECT_TRUE(startArgs.empty());
            // The status goes out before the signal, because the request is expected to carry the
            // last reported status in its current field.
            report(running);
            ::kill(::getpid(), GetParam());
            const auto event = events.next();
            if (const auto* request = std::get_if<ControlRequest>(&event)) {
                // Kept outside the lambda, so an event of another kind leaves it empty and fails
                // the later assertion.
                received = *request;
            }
            return 3u;
        });
    ASSERT_TRUE(ran) << ran.error().text;
    EXPECT_EQ(*ran, 3) << "the process exits with the service's exit code";
    ASSERT_TRUE(received) << "no control request arrived";
    EXPECT_EQ(received->code, kControlStop);
    EXPECT_EQ(received->current, running);

    // The process's own handling of the signal is back as it was.
    struct sigaction after {};
    ::sigaction(GetParam(), nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, StopSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& row) {
                             return std::string(row.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
}  // namespace zemora::platform
