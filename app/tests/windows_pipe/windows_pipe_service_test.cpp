// The client against the real service: the debug host run from a copy of zemora-service with
// the stand-in tunnel beside it, over the real socket (Linux) or named pipe (Wine).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "pipe_failure.h"
#include "support/channel_listener.h"
#include "support/service_harness.h"
#include "vpn/windows_pipe.h"

namespace zemora::test {
namespace {

const std::string kStatus = R"({"op":"status"})";
const std::string kStop = R"({"op":"stop"})";
const std::string kDone = R"({"ok":true,"running":false})"
                          "\n";

class DebugHostExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path layout = ZEMORA_SERVICE_UNDER_TEST_DIR;
        const auto bin = temp_.path() / "bin";
        std::filesystem::create_directories(bin);
        for (const auto& program : {serviceProgramName(), tunnelProgramName()}) {
            std::filesystem::copy_file(layout / program, bin / program);
        }
        auto started = HostProcess::start(bin / serviceProgramName(), {"debug"},
                                          hostEnvironmentIn(temp_.path()));
        ASSERT_TRUE(started) << started.error();
        host_.emplace(std::move(*started));
        const auto line = host_->stdoutLine();
        ASSERT_TRUE(line) << "the debug host did not start: "
                          << host_->stderrLine(std::chrono::seconds(1)).value_or("");
        ASSERT_NE(line->find("listening on " + channel()), std::string::npos) << *line;
    }

    void TearDown() override {
        // A tunnel left running would outlive the host, which is killed, not stopped.
        if (tunnelStarted_) {
            try {
                ask(kStop);
            } catch (const std::exception&) {
            }
        }
    }

    std::string channel() const { return channelNameIn(temp_.path()); }

    // One exchange, trusting the account the host runs as: the test's own, since the test
    // started it.
    std::string ask(const std::string& request) {
        return rpcSync(channel(), request, currentAccount());
    }

    nlohmann::json askJson(const std::string& request) {
        return nlohmann::json::parse(ask(request));
    }

    std::string start(const std::string& config) {
        tunnelStarted_ = true;
        return ask(R"({"op":"start","config":)" + config + "}");
    }

    HostProcess& host() { return *host_; }

private:
    TempDir temp_;
    std::optional<HostProcess> host_;
    bool tunnelStarted_ = false;
};

TEST_F(DebugHostExchangeTest, StatusStartAndStopAreAnswered) {
    EXPECT_EQ(ask(kStatus), kDone);
    EXPECT_EQ(start("{}"), kDone);

    const auto running = askJson(kStatus);
    EXPECT_EQ(running.value("running", false), true) << running;
    EXPECT_GT(running.value("pid", 0), 0) << running;

    EXPECT_EQ(ask(kStop), kDone);
    const auto stopped = askJson(kStatus);
    EXPECT_EQ(stopped.value("running", true), false) << stopped;
    EXPECT_FALSE(stopped.contains("pid")) << stopped;
}

TEST_F(DebugHostExchangeTest, StatusWithAFullLogArrivesWhole) {
    // 40 numbered lines of 500 bytes fill the host's log ring: a reply of about 20 KiB.
    const std::string line(500, 'x');
    ASSERT_EQ(start(R"({"fake":{"lines":40,"numbered":true,"line":")" + line + "\"}}"), kDone);

    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    do {
        reply = ask(kStatus);
    } while (reply.find(line + " 40\"") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline);

    EXPECT_GT(reply.size(), 2u * 8192u);
    EXPECT_EQ(reply.find('\n'), reply.size() - 1) << "one reply line, nothing after it";
    const auto status = nlohmann::json::parse(reply);
    ASSERT_TRUE(status.contains("log")) << reply.substr(0, 200);
    EXPECT_EQ(status["log"].size(), 40u);
    // The tunnel's two streams are read apart, so its last line need not be the log's last.
    EXPECT_NE(std::find(status["log"].begin(), status["log"].end(), line + " 40"),
              status["log"].end());
}

TEST_F(DebugHostExchangeTest, RequestOverTheLineLimitEndsWithoutAReply) {
    const std::string request = R"({"op":"start","config":")" + std::string(4 << 20, 'c') + "\"}";

    // The host stops reading at its limit and closes; whether the client is still writing or
    // already reading when that happens depends on the system's buffers.
    const auto message = unavailableMessage([&] { ask(request); });
    EXPECT_TRUE(message.starts_with("The service closed the connection") ||
                message.starts_with("Writing to the service failed (error "))
        << message;
    EXPECT_EQ(ask(kStatus), kDone) << "the host still serves other connections";
}

TEST_F(DebugHostExchangeTest, HostThatHasEndedIsNotRunning) {
    host().kill();
    ASSERT_TRUE(host().waitExit());

    EXPECT_EQ(unavailableMessage([&] { ask(kStatus); }), kNotRunningText);
}

// Which account the product's client trusts decides whether it talks to this host: the test
// started it, so it runs as the test's account.
TEST_F(DebugHostExchangeTest, HostRunningAsTheServiceAccountIsTrustedByDefault) {
    if (currentAccount() != defaultServiceAccount()) {
        GTEST_SKIP() << "the host runs as " << currentAccount() << ", not as the service's "
                     << defaultServiceAccount();
    }
    EXPECT_EQ(rpcSync(channel(), kStatus), kDone);
}

TEST_F(DebugHostExchangeTest, HostOfAnotherAccountIsRefusedByDefault) {
    if (currentAccount() == defaultServiceAccount()) {
        GTEST_SKIP() << "the host runs as the service's account " << defaultServiceAccount();
    }
    EXPECT_EQ(unavailableMessage([&] { rpcSync(channel(), kStatus); }),
              unreachableText(accessDeniedCode()))
        << "the host runs as " << currentAccount();
}

}  // namespace
}  // namespace zemora::test
