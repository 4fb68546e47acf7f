// The client against small in-test servers on a channel of the test's own. These cases hold
// on every platform; the _posix and _win32 test files add what only one platform has.

#include "vpn/windows_pipe.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "pipe_failure.h"
#include "support/scripted_server.h"

namespace zemora::test {
namespace {

const std::string kStatusRequest = R"({"op":"status"})";
const std::string kIdle = R"({"ok":true,"running":false})";

// A status reply whose log makes it span several 8 KiB reads.
std::string longStatusReply() {
    std::string reply = R"({"ok":true,"running":true,"pid":4321,"log":[)";
    for (int i = 0; i < 40; ++i) {
        reply += (i > 0 ? "," : "");
        reply += "\"line " + std::to_string(i) + " " + std::string(700, 'a' + i % 26) + "\"";
    }
    return reply + "]}\n";
}

std::vector<std::string> piecesOf(const std::string& text, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += size) {
        pieces.push_back(text.substr(at, size));
    }
    return pieces;
}

std::string joined(const std::vector<std::string>& chunks) {
    return std::accumulate(chunks.begin(), chunks.end(), std::string());
}

struct ReplyCase {
    const char* name;
    std::vector<std::string> chunks;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ReplyCase& row, std::ostream* out) {
    *out << row.name;
}

class WholeReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(WholeReplyTest, ArrivesWholeAfterTheRequestLine) {
    ChannelName channel;
    ScriptedServer server(channel.str(), Script::replying(GetParam().chunks));

    EXPECT_EQ(rpcSync(channel.str(), kStatusRequest, currentAccount()), joined(GetParam().chunks));
    EXPECT_EQ(server.received(), kStatusRequest + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, WholeReplyTest,
    ::testing::Values(
        ReplyCase{"InOneRead", {kIdle + "\n"}},
        ReplyCase{"SplitOverSeveralReads", {R"({"ok":tr)", R"(ue,"runn)", R"(ing":false})", "\n"}},
        ReplyCase{"LargerThanOneReadInOneWrite", {longStatusReply()}},
        ReplyCase{"LargerThanOneReadInPieces", piecesOf(longStatusReply(), 3000)},
        // The line feed comes alone, right after a full 8 KiB read without one.
        ReplyCase{"LineFeedAfterAFullRead",
                  {R"({"ok":false,"error":")" + std::string(8192 - 23, 'e') + R"("})", "\n"}},
        // What follows the line feed in the same read is part of the reply.
        ReplyCase{"BytesAfterTheLineFeedKept", {kIdle + "\n" + R"({"extra":1})" + "\n"}}),
    [](const auto& row) { return std::string(row.param.name); });

struct ClosedCase {
    const char* name;
    std::vector<std::string> chunks;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ClosedCase& row, std::ostream* out) {
    *out << row.name;
}

class ClosedEarlyTest : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedEarlyTest, ReportsTheClosedConnection) {
    ChannelName channel;
    ScriptedServer server(channel.str(), Script::replying(GetParam().chunks));

    EXPECT_EQ(unavailableMessage([&] { rpcSync(channel.str(), kStatusRequest, currentAccount()); }),
              closedWithoutAnswerText());
    EXPECT_EQ(server.received(), kStatusRequest + "\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, ClosedEarlyTest,
                         ::testing::Values(ClosedCase{"WithoutAnswering", {}},
                                           ClosedCase{"InTheMiddleOfTheReply", {R"({"ok":tr)"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WindowsPipeTest, NoChannelMeansTheServiceIsNotRunning) {
    ChannelName channel;
    try {
        rpcSync(channel.str(), kStatusRequest, currentAccount());
        FAIL() << "the exchange succeeded without a server";
    } catch (const std::exception& failure) {
        // The text form is the message alone: the app shows it as it stands.
        EXPECT_EQ(std::string(failure.what()), kNotRunningText);
        EXPECT_NE(dynamic_cast<const ServiceUnavailableException*>(&failure), nullptr);
    }
}

TEST(WindowsPipeTest, ServerOfAnotherAccountIsRefusedBeforeTheRequestIsSent) {
    ChannelName channel;
    ScriptedServer server(channel.str(), Script::replying({kIdle + "\n"}));

    EXPECT_EQ(unavailableMessage([&] { rpcSync(channel.str(), kStatusRequest, anotherAccount()); }),
              unreachableText(accessDeniedCode()));
    EXPECT_EQ(server.received(), "") << "the request reached a server of another account";
}

TEST(WindowsPipeTest, ServerThatHangsUpWhileTheRequestIsWrittenFailsTheWrite) {
    ChannelName channel;
    ScriptedServer server(channel.str(), Script::hangingUpAtOnce());
    // Larger than any channel buffer, so the write is still going on when the server hangs up.
    const std::string request = R"({"op":"start","config":")" + std::string(8 << 20, 'c') + "\"}";

    const auto message =
        unavailableMessage([&] { rpcSync(channel.str(), request, currentAccount()); });
    EXPECT_TRUE(message.starts_with("Writing to the service failed (error ")) << message;
}

}  // namespace
}  // namespace zemora::test
