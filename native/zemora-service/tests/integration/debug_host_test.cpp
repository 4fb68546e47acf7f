// The debug host as a real process, driven over the real control channel. These cases
// hold on every platform; debug_host_posix_test.cpp adds what only Linux has.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "debug_host_fixture.h"

namespace zemora::test {
namespace {

constexpr std::size_t kLineLimit = 4 * 1024 * 1024;
const std::string kIdle = R"({"ok":true,"running":false})";

TEST_F(DebugHostTest, ListensAndReportsAnIdleTunnel) {
    startHost();
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
}

struct ConfigCase {
    const char* name;
    std::string config;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ConfigCase& row, std::ostream* out) {
    *out << row.name;
}

class ConfigBytesTest : public DebugHostTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigBytesTest, ReachTheConfigFileExactlyAndTheTunnelRuns) {
    startHost();
    const auto pid = startTunnel(GetParam().config);
    EXPECT_NE(pid, 0u);
    EXPECT_EQ(readFileBytes(stateDir() / "config.json"), GetParam().config);
    EXPECT_EQ(hostLogLine(), "tunnel started");

    // The stand-in tunnel announces itself on both of its streams; both reach the log.
    const auto status = statusWhen([](const nlohmann::json& reply) {
        return logHas(reply, "fake-tunnel: started") &&
               logHas(reply, "fake-tunnel: running until killed");
    });
    EXPECT_EQ(status.value("running", false), true) << status;
    EXPECT_EQ(status.value("pid", 0u), pid) << status;
    EXPECT_TRUE(logHas(status, "fake-tunnel: started")) << status;
    EXPECT_TRUE(logHas(status, "fake-tunnel: running until killed")) << status;
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ConfigBytesTest,
    ::testing::Values(
        ConfigCase{"EmptyObject", "{}"},
        ConfigCase{"WhitespaceAndKeyOrder",
                   "{ \"outbounds\" :[ {\"type\":\"direct\"} ],\t\"inbounds\": [], \"dns\":{} }"},
        ConfigCase{
            "EscapesAndNumbersUntouched",
            R"({"fake":{"line":"\u00e9\n\""},"dns":{"cache_capacity":12345678901234567890},)"
            R"("route":{"rules":[{"port":1.50e+2}]},"outbounds":[{"type":"direct","tag":"é"}]})"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DebugHostTest, ASecondStartReplacesTheTunnel) {
    startHost();
    const auto first = startTunnel(R"({"fake":{"line":"run 1"}})");
    const auto second = startTunnel(R"({"fake":{"line":"run 2"}})");
    EXPECT_NE(second, first);
    EXPECT_TRUE(waitProcessGone(first, kEventTimeout)) << "the first tunnel still runs";
    EXPECT_EQ(readFileBytes(stateDir() / "config.json"), R"({"fake":{"line":"run 2"}})");
}

TEST_F(DebugHostTest, StopEndsTheTunnelAndKeepsTheConfig) {
    startHost();
    const auto pid = startTunnel("{}");
    EXPECT_EQ(ask(R"({"op":"stop"})"), kIdle);
    EXPECT_TRUE(waitProcessGone(pid, kEventTimeout));
    const auto status = askJson(R"({"op":"status"})");
    EXPECT_EQ(status["running"], false);
    EXPECT_FALSE(status.contains("pid"));
    EXPECT_EQ(readFileBytes(stateDir() / "config.json"), "{}");
}

TEST_F(DebugHostTest, ATunnelThatEndsOnItsOwnIsReportedWithItsLastLines) {
    startHost();
    EXPECT_EQ(ask(R"({"op":"start","config":{"fake":{"lines":1,"line":"the config was refused",)"
                  R"("stream":"stderr","exitAfterMs":0,"exitCode":1}}})"),
              kIdle);
    const auto status = statusWhen([](const nlohmann::json& reply) {
        return !reply.value("running", true) && logHas(reply, "the config was refused");
    });
    EXPECT_EQ(status["running"], false) << status;
    EXPECT_FALSE(status.contains("pid")) << status;
    EXPECT_TRUE(logHas(status, "the config was refused")) << status;
}

TEST_F(DebugHostTest, AMissingTunnelProgramFailsTheStartAndLeavesTheRunningOneAlone) {
    startHost();
    const auto pid = startTunnel("{}");
    // A running program can be renamed on every platform, though not always deleted.
    std::filesystem::rename(binDir() / tunnelProgramName(), binDir() / "moved-away");

    const auto reply = askJson(R"({"op":"start","config":{"fake":{"line":"new"}}})");
    EXPECT_EQ(reply["ok"], false);
    const std::string error = reply.value("error", "");
    const std::string prefix = tunnelProgramName() + " not found beside the service: ";
    EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
    EXPECT_GT(error.size(), prefix.size()) << "the system's text follows";

    const auto status = askJson(R"({"op":"status"})");
    EXPECT_EQ(status["running"], true);
    EXPECT_EQ(status["pid"], pid);
    EXPECT_EQ(readFileBytes(stateDir() / "config.json"), "{}") << "the old config stays";
}

TEST_F(DebugHostTest, TheTunnelDiesWithTheHost) {
    startHost();
    const auto pid = startTunnel("{}");
    host().kill();
    ASSERT_TRUE(host().waitExit());
    EXPECT_TRUE(waitProcessGone(pid, kEventTimeout)) << "the tunnel outlived the service";
}

TEST_F(DebugHostTest, ASecondHostOnTheSameChannelFails) {
    startHost();
    auto second = spawnService({"debug"});
    EXPECT_EQ(second.waitExit(), 1);
    const auto line = second.stderrLine();
    ASSERT_TRUE(line);
    const std::string prefix = "serve: listening on " + channel() + ": ";
    EXPECT_EQ(line->substr(0, prefix.size()), prefix) << *line;
    EXPECT_GT(line->size(), prefix.size()) << "the system's text follows";
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle) << "the first host still serves";
}

struct LineSizeCase {
    const char* name;
    std::size_t size;  // with the line feed
    bool answered;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LineSizeCase& row, std::ostream* out) {
    *out << row.name;
}

class LineLimitTest : public DebugHostTest, public ::testing::WithParamInterface<LineSizeCase> {};

TEST_P(LineLimitTest, LinesUpToFourMiBAreServed) {
    startHost();
    const std::string head = R"({"op":"status","pad":")";
    const std::string tail = "\"}";
    const auto padding = GetParam().size - 1 - head.size() - tail.size();
    const auto line = head + std::string(padding, 'x') + tail;

    auto client = connect();
    const bool sent = client.sendLine(line);
    if (GetParam().answered) {
        ASSERT_TRUE(sent);
        EXPECT_EQ(client.readLine(), kIdle);
    } else {
        // The server may close while the rest is still being sent.
        EXPECT_TRUE(client.waitClosed()) << "an over-long line must get no reply";
    }
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle) << "the host goes on serving";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineLimitTest,
                         ::testing::Values(LineSizeCase{"AtTheLimit", kLineLimit, true},
                                           LineSizeCase{"OneByteOver", kLineLimit + 1, false}),
                         [](const auto& row) { return std::string(row.param.name); });

struct DepartureCase {
    const char* name;
    bool closes;  // the first client goes away; otherwise it just stays silent
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const DepartureCase& row, std::ostream* out) {
    *out << row.name;
}

class OtherClientTest : public DebugHostTest,
                        public ::testing::WithParamInterface<DepartureCase> {};

TEST_P(OtherClientTest, AHalfSentRequestDoesNotDisturbAnotherClient) {
    startHost();
    auto first = connect();
    ASSERT_TRUE(first.send(R"({"op":"sta)"));
    if (GetParam().closes) {
        first.close();
    }
    auto second = connect();
    EXPECT_EQ(second.exchange(R"({"op":"status"})"), kIdle);
    EXPECT_EQ(second.exchange(R"({"op":"stop"})"), kIdle);
    if (!GetParam().closes) {
        // The first client's request is still whole once it is finished.
        EXPECT_EQ(first.exchange(R"(tus"})"), kIdle);
    }
}

INSTANTIATE_TEST_SUITE_P(Departures, OtherClientTest,
                         ::testing::Values(DepartureCase{"Disconnects", true},
                                           DepartureCase{"StaysConnected", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The service's ConnectionLimits::maxConnections: connections served at once.
constexpr int kPlaces = 64;

bool isRunningStatus(const std::optional<std::string>& reply) {
    return reply && reply->starts_with(R"({"ok":true,"running":true,"pid":)");
}

class CrowdedHostTest : public DebugHostTest {
protected:
    // Starts the host and a tunnel that prints forty log lines of 8,000 bytes: every status
    // reply is then larger than the channel's buffers, so the service writes it only as fast
    // as the client reads.
    void startWithRepliesLargerThanTheChannel() {
        startHost();
        const std::string bigLine(8000, 'x');
        startTunnel(R"({"fake":{"lines":40,"line":")" + bigLine + R"("}})");
        EXPECT_EQ(hostLogLine(), "tunnel started");
        // The two start-up lines on the other stream are read by a thread of their own and
        // may land after any of the forty, so only their count is certain: the ring's forty
        // lines hold at least 38 of the long ones.
        const auto logIsFull = [&](const nlohmann::json& reply) {
            if (!reply.contains("log") || reply["log"].size() != 40) {
                return false;
            }
            const auto& log = reply["log"];
            return std::count(log.begin(), log.end(), bigLine) >= 38;
        };
        ASSERT_TRUE(logIsFull(statusWhen(logIsFull))) << "the tunnel's lines did not reach the log";
    }
};

TEST_F(CrowdedHostTest, IdleClientsBeyondThePlacesKeepNeitherTheAppOutNorAnAnswerCut) {
    ASSERT_NO_FATAL_FAILURE(startWithRepliesLargerThanTheChannel());

    // A client that sends its requests at once and has read one reply so far: the service is
    // busy answering it for as long as it does not read on (some 10 MB of replies, more than
    // a socket holds even with its buffers raised well beyond the usual).
    constexpr int kRequests = 32;
    auto busy = connect();
    std::string requests;
    for (int i = 0; i < kRequests; ++i) {
        requests += "{\"op\":\"status\"}\n";
    }
    ASSERT_TRUE(busy.send(requests));
    ASSERT_TRUE(isRunningStatus(busy.readLine()));

    // Then more silent clients than there are places; every fourth has begun a line.
    std::vector<PipeClient> idle;
    for (int i = 0; i < kPlaces + 16; ++i) {
        idle.push_back(connect());
        if (i % 4 == 3) {
            ASSERT_TRUE(idle.back().send(R"({"op":"sta)"));
        }
    }

    EXPECT_TRUE(isRunningStatus(ask(R"({"op":"status"})"))) << "the app was kept out";
    EXPECT_TRUE(idle.front().waitClosed()) << "the longest idle client still holds its place";
    // The newest idle client kept its place: the rest of its line is answered.
    EXPECT_TRUE(isRunningStatus(idle.back().exchange(R"(tus"})")));
    for (int i = 1; i < kRequests; ++i) {
        EXPECT_TRUE(isRunningStatus(busy.readLine())) << "reply " << i << " was cut";
    }

    EXPECT_EQ(ask(R"({"op":"stop"})"), kIdle);
    EXPECT_EQ(hostLogLine(), "accept: too many clients, closing the longest idle ones");
    EXPECT_EQ(hostLogLine(), "tunnel stopped") << "the crowding is logged once";
}

TEST_F(CrowdedHostTest, ClientsThatNeverReadTheirRepliesCannotKeepTheAppOut) {
    // A client that does not read holds its connection's thread in the middle of a reply.
    ASSERT_NO_FATAL_FAILURE(startWithRepliesLargerThanTheChannel());

    // As many clients as there are places, each with more requests sent than it will ever
    // read replies to: none of them waits for a line any more.
    std::string requests;
    for (int i = 0; i < 32; ++i) {
        requests += "{\"op\":\"status\"}\n";
    }
    std::vector<PipeClient> stuck;
    for (int i = 0; i < kPlaces; ++i) {
        stuck.push_back(connect());
        ASSERT_TRUE(stuck.back().send(requests));
    }

    EXPECT_TRUE(isRunningStatus(ask(R"({"op":"status"})"))) << "the app was kept out";
    EXPECT_EQ(ask(R"({"op":"stop"})"), kIdle);
    EXPECT_EQ(hostLogLine(), "accept: too many clients, closing the longest idle ones");
    EXPECT_EQ(hostLogLine(), "tunnel stopped") << "the crowding is logged once";
}

}  // namespace
}  // namespace zemora::test
