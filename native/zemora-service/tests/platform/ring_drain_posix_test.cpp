// The log ring draining a real child's output. A real tunnel program keeps the default
// action for SIGPIPE, so closing its output pipe early would kill it; the child here is a
// shell, which keeps that default too.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "ring.h"

namespace zemora {
namespace {

TEST(RingDrainChild, OutputGoesOnAfterAnOverlongLine) {
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "the child must inherit the default SIGPIPE action";

    // Over three times the longest line the ring takes, then a line of its own. Written
    // after the over-long line, "after" arrives only if the pipe stayed open.
    const std::string script = "head -c " + std::to_string(RingBuffer::kMaxLine * 3) +
                               " /dev/zero | tr '\\0' x; echo; echo after";
    auto child = platform::spawnProcess("/bin/sh", {"-c", script});
    ASSERT_TRUE(child) << child.error().error.text;
    RingBuffer ring(40);
    {
        std::jthread outDrain(
            [&ring, stream = (*child)->takeStdout()]() mutable { ring.drain(std::move(stream)); });
        std::jthread errDrain(
            [&ring, stream = (*child)->takeStderr()]() mutable { ring.drain(std::move(stream)); });
        (*child)->wait();
    }
    const auto lines = ring.snapshot();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "after"), lines.end())
        << "the shell died before its last line";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("xxx"); }),
              0);
}

}  // namespace
}  // namespace zemora
