#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "connection_registry.h"
#include "fakes/byte_pipe.h"
#include "fakes/eventually.h"
#include "fakes/fake_pipe_connection.h"
#include "fakes/fake_system.h"
#include "fakes/log_recorder.h"
#include "line_reader.h"
#include "pipe.h"

namespace zemora {
namespace {

using Lines = std::vector<std::string>;

// The reply to a successful start is this same text: running turns true in the reply to a status
// request, not in the one to start.
const std::string kIdle = "{\"ok\":true,\"running\":false}\n";
const std::string kMalformed = "{\"ok\":false,\"error\":\"malformed request\",\"running\":false}\n";

class HandleTest : public ::testing::Test {
protected:
    // Has to stay above tunnel: members are built in the order of declaration, and tunnel is built
    // from what system.deps() returns.
    test::FakeSystem system;
    Tunnel tunnel{40, system.deps()};
    test::LogRecorder log;
    // Shared with the connection, which handle takes over, so that closed, written and consumed
    // can still be read once handle has returned.
    std::shared_ptr<test::ConnectionRecord> record = std::make_shared<test::ConnectionRecord>();

    // Serves one connection that sends input, and returns what the server wrote.
    std::string serve(std::string input, std::size_t chunk = 1000) {
        // Passing the connection by unique_ptr gives it away; the call comes back when the input
        // is used up or the connection is given up, so the record is final below.
        handle(std::make_unique<test::FakePipeConnection>(std::move(input), record, chunk), tunnel,
               log.logf());
        EXPECT_TRUE(record->closed) << "handle closes the connection";
        return record->written;
    }
};

struct ExchangeCase {
    const char* name;
    std::string input;
    std::string replies;
    Lines logged;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ExchangeCase& row, std::ostream* out) {
    *out << row.name;
}

class HandleExchangeTest : public HandleTest, public ::testing::WithParamInterface<ExchangeCase> {};

// Replies are compared as one string, so a missing, additional or swapped reply fails the test
// just as a wrong byte does.
TEST_P(HandleExchangeTest, RepliesInOrder) {
    EXPECT_EQ(serve(GetParam().input), GetParam().replies);
    EXPECT_EQ(log.lines(), GetParam().logged);
}

// An empty line is answered as malformed rather than skipped, and a malformed or unknown request
// leaves the connection open for the next one. Text after the last line feed still counts as a
// request once the client closes, while a connection that sent nothing gets no reply. A stop is
// logged even when no tunnel runs, which lets other tests use "tunnel stopped" as the sign that a
// stop was carried out.
INSTANTIATE_TEST_SUITE_P(
    Requests, HandleExchangeTest,
    ::testing::Values(
        ExchangeCase{"StatusWhenNeverStarted", "{\"op\":\"status\"}\n", kIdle, {}},
        ExchangeCase{"TwoRequestsOnOneLineAreOneMalformedLine",
                     "{\"op\":\"status\"} {\"op\":\"status\"}\n",
                     kMalformed,
                     {}},
        ExchangeCase{"TwoLinesGetTwoRepliesInOrder",
                     "{\"op\":\"bogus\"}\n{\"op\":\"status\"}\n",
                     "{\"ok\":false,\"error\":\"unknown op bogus\",\"running\":false}\n" + kIdle,
                     {}},
        ExchangeCase{"MalformedLineLeavesTheConnectionUsable",
                     "nope\n{\"op\":\"status\"}\n",
                     kMalformed + kIdle,
                     {}},
        ExchangeCase{"CarriageReturnLineFeed", "{\"op\":\"status\"}\r\n", kIdle, {}},
        ExchangeCase{"EmptyLine", "\n", kMalformed, {}},
        ExchangeCase{"OpNotAString", "{\"op\":7}\n", kMalformed, {}},
        ExchangeCase{"NullIsARequestWithoutOp",
                     "null\n",
                     "{\"ok\":false,\"error\":\"unknown op \",\"running\":false}\n",
                     {}},
        ExchangeCase{"MissingOp",
                     "{\"config\":{}}\n",
                     "{\"ok\":false,\"error\":\"unknown op \",\"running\":false}\n",
                     {}},
        ExchangeCase{"OpMatchedCaseSensitively",
                     "{\"op\":\"STOP\"}\n",
                     "{\"ok\":false,\"error\":\"unknown op STOP\",\"running\":false}\n",
                     {}},
        ExchangeCase{"UnknownOpEscapedInTheReply",
                     "{\"op\":\"<x>\"}\n",
                     "{\"ok\":false,\"error\":\"unknown op \\u003cx\\u003e\",\"running\":false}\n",
                     {}},
        ExchangeCase{"StartWithoutConfig",
                     "{\"op\":\"start\"}\n",
                     "{\"ok\":false,\"error\":\"start requires a config\",\"running\":false}\n",
                     {}},
        ExchangeCase{"StartWithNullConfig",
                     "{\"op\":\"start\",\"config\":null}\n",
                     "{\"ok\":false,\"error\":\"start requires a config\",\"running\":false}\n",
                     {}},
        ExchangeCase{"StopWhenIdle", "{\"op\":\"stop\"}\n", kIdle, {"tunnel stopped"}},
        ExchangeCase{"LastLineEndedByClosing", "{\"op\":\"stop\"}", kIdle, {"tunnel stopped"}},
        ExchangeCase{"NothingSent", "", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HandleTest, StartRunsTheTunnelAndStatusReportsIt) {
    const auto replies =
        serve("{\"op\":\"start\",\"config\":{ \"log\" : {} }}\n{\"op\":\"status\"}\n");
    ASSERT_EQ(system.spawner.programs().size(), 1u);
    const auto pid = std::to_string(system.spawner.programs()[0]->pid);
    EXPECT_EQ(replies, kIdle + "{\"ok\":true,\"running\":true,\"pid\":" + pid + "}\n");
    EXPECT_EQ(system.configOnDisk(), "{ \"log\" : {} }");
    EXPECT_EQ(log.lines(), Lines{"tunnel started"});
}

// An empty object counts as a configuration, unlike null or a missing key, which are refused.
TEST_F(HandleTest, StartWithAnEmptyObjectWritesItsTwoCharacters) {
    EXPECT_EQ(serve("{\"op\":\"start\",\"config\":{}}\n"), kIdle);
    EXPECT_EQ(system.configOnDisk(), "{}");
}

TEST_F(HandleTest, FailedStartIsLoggedAndAnswered) {
    // Makes the start fail inside the tunnel, after the request was accepted. The same text must
    // then appear in the reply's error and, behind "start failed: ", in the log.
    system.locateFailure = Error{"sing-box not found beside the service: gone"};
    EXPECT_EQ(serve("{\"op\":\"start\",\"config\":{}}\n"),
              "{\"ok\":false,\"error\":\"sing-box not found beside the service: gone\","
              "\"running\":false}\n");
    EXPECT_EQ(log.lines(), Lines{"start failed: sing-box not found beside the service: gone"});
}

TEST_F(HandleTest, StatusAfterTheProgramEndedKeepsItsLastLines) {
    ASSERT_TRUE(tunnel.start("{}"));
    const auto program = system.spawner.programs().at(0);
    program->err->write("bad config \xff\n");
    program->exit();
    // The end of the program and its last output reach the tunnel on their own time, so both are
    // awaited; asking for the status earlier could show a running program or an empty log.
    ASSERT_TRUE(test::eventually(
        [&] { return !tunnel.running().running && tunnel.logs().snapshot().size() == 1; }));
    EXPECT_EQ(serve("{\"op\":\"status\"}\n"),
              "{\"ok\":true,\"running\":false,\"log\":[\"bad config \\ufffd\"]}\n");
}

TEST_F(HandleTest, AFailedWriteEndsTheConnection) {
    auto connection = std::make_unique<test::FakePipeConnection>(
        "{\"op\":\"status\"}\n{\"op\":\"stop\"}\n", record);
    // The status reply cannot be written. Had the server read on regardless, the stop behind it
    // would have logged "tunnel stopped", so the empty log checked below proves that it did not.
    connection->failWritesFrom = 1;
    handle(std::move(connection), tunnel, log.logf());
    EXPECT_TRUE(record->closed);
    EXPECT_TRUE(log.lines().empty()) << "the second request is never carried out";
}

TEST_F(HandleTest, AClientLostMidRequestCostsOnlyItsConnection) {
    auto connection = std::make_unique<test::FakePipeConnection>("{\"op\":\"sto", record);
    // The read fails instead of ending cleanly. That difference matters: a clean end turns the
    // unfinished text into a last line, which would be answered as malformed, while a failure
    // drops it without a reply.
    connection->readFailure = "the client went away";
    handle(std::move(connection), tunnel, log.logf());
    EXPECT_TRUE(record->closed);
    EXPECT_EQ(record->written, "");
    EXPECT_TRUE(log.lines().empty());
}

struct PlacedCase {
    const char* name;
    // Another client takes the connection's place while its line's last bytes are read.
    bool evictedAsTheLineArrives;
    std::string replies;
    Lines logged;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const PlacedCase& row, std::ostream* out) {
    *out << row.name;
}

class PlacedHandleTest : public HandleTest, public ::testing::WithParamInterface<PlacedCase> {};

TEST_P(PlacedHandleTest, ALineCompletedAfterThePlaceWasLostIsNotCarriedOut) {
    // With a single place, admitting a second connection evicts the first.
    ConnectionRegistry registry(1);
    auto connection = std::make_unique<test::FakePipeConnection>("{\"op\":\"stop\"}\n", record);
    // Lives outside the hook so that the newcomer's admission lasts until handle has returned, and
    // so that the hook can tell it has already run.
    std::optional<ConnectionRegistry::Admission> newcomer;
    if (GetParam().evictedAsTheLineArrives) {
        connection->beforeRead = [&] {
            // The hook may run for more than one read; without this check a later read would admit
            // another connection and overwrite the first admission.
            if (!newcomer) {
                newcomer = registry.admit(std::make_unique<test::FakePipeConnection>(
                    "", std::make_shared<test::ConnectionRecord>()));
            }
        };
    }
    // The hook is set before this line because the connection is moved into the registry here and
    // the pointer is empty afterwards.
    auto admitted = registry.admit(std::move(connection));
    ASSERT_TRUE(admitted.place);

    handle(std::move(*admitted.place), tunnel, log.logf(), std::chrono::minutes(1));
    EXPECT_TRUE(record->closed);
    EXPECT_EQ(record->written, GetParam().replies);
    EXPECT_EQ(log.lines(), GetParam().logged);
    if (newcomer) {
        EXPECT_TRUE(newcomer->evicted);
    }
}

// The two rows differ in the eviction alone. The complete stop line arrives in both, but after the
// eviction it must leave neither a reply nor a log line.
INSTANTIATE_TEST_SUITE_P(
    Evictions, PlacedHandleTest,
    ::testing::Values(PlacedCase{"KeptItsPlace", false, kIdle, {"tunnel stopped"}},
                      PlacedCase{"LostItsPlaceAsTheLineArrived", true, "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Clients that start a line and do not finish it, over a connection the test feeds as it goes.
class HalfOpenClientTest : public HandleTest {
protected:
    // Short, to keep the tests quick; the sleeps below are multiples or fractions of it, so they
    // follow when it changes.
    static constexpr std::chrono::milliseconds kDeadline{100};

    // Owned by both the test and the server's connection, so the test can still ask for replies
    // and readerClosed after handle has destroyed that connection.
    std::shared_ptr<test::BytePipe> input = std::make_shared<test::BytePipe>();
    std::jthread server;

    void SetUp() override {
        server = std::jthread([this] {
            handle(std::make_unique<test::BytePipeConnection>(input), tunnel, log.logf(),
                   kDeadline);
        });
    }
    void TearDown() override {
        // Closing comes before joining: a server waiting for the next line has no deadline, and
        // the join would wait for it forever. A test that has already joined leaves the thread not
        // joinable, hence the check.
        input->close();
        if (server.joinable()) {
            server.join();
        }
    }
};

TEST_F(HalfOpenClientTest, ALineThatStopsHalfWayIsGivenUp) {
    input->write("{\"op\":\"sta");
    EXPECT_TRUE(test::eventually([&] { return input->readerClosed(); }));
    EXPECT_EQ(input->replies(), "");
}

TEST_F(HalfOpenClientTest, ALineTricklingInIsGivenUpAtItsDeadline) {
    // Each piece comes well within the deadline; the line as a whole does not.
    const std::string line = "{\"op\":\"stop\"}";
    // The line has 13 characters sent 20 ms apart, about 260 ms in all against a deadline of 100
    // ms. A deadline that started afresh with each piece would never run out here.
    for (const char c : line) {
        if (input->readerClosed()) {
            break;
        }
        input->write(std::string(1, c));
        std::this_thread::sleep_for(kDeadline / 5);
    }
    // Completes the line, so a server that had missed the deadline would now carry out the stop
    // and be caught by the log check.
    input->write("\n");
    EXPECT_TRUE(test::eventually([&] { return input->readerClosed(); }));
    EXPECT_EQ(input->replies(), "");
    EXPECT_TRUE(log.lines().empty()) << "the request was carried out";
}

TEST_F(HalfOpenClientTest, AClientMayWaitBetweenLines) {
    input->write("{\"op\":\"status\"}\n");
    // Twice the deadline passes with no line begun. The second line must still be answered, so the
    // time counts from the start of a line and not from the last reply.
    std::this_thread::sleep_for(kDeadline * 2);
    input->write("{\"op\":\"stop\"}\n");
    input->close();
    // Once the thread has ended, both replies have been written and can be compared without
    // polling.
    server.join();
    EXPECT_EQ(input->replies(), kIdle + kIdle);
}

// A status request padded to exactly size bytes, its line feed included.
std::string paddedStatus(std::size_t size) {
    const std::string head = "{\"op\":\"status\",\"pad\":\"";
    const std::string tail = "\"}\n";
    // The size must be at least 25, the 22 bytes of head and 3 of tail; below that the unsigned
    // subtraction wraps around to a huge count.
    return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

struct LimitCase {
    const char* name;
    std::size_t size;
    bool answered;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LimitCase& row, std::ostream* out) {
    *out << row.name;
}

class HandleLineLimitTest : public HandleTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(HandleLineLimitTest, ServesLinesUpToTheLimit) {
    // A request after it shows whether the connection survived.
    const auto replies = serve(paddedStatus(GetParam().size) + "{\"op\":\"stop\"}\n", 65536);
    if (GetParam().answered) {
        EXPECT_EQ(replies, kIdle + kIdle);
    } else {
        EXPECT_EQ(replies, "") << "an over-long line closes the connection without a reply";
        EXPECT_TRUE(log.lines().empty());
    }
}

// The sizes include the line feed, so the limit applies to the line with its ending: exactly
// kMaxLine bytes are served, one more is not. The first two rows straddle the point where the
// reader has to move to a larger buffer.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HandleLineLimitTest,
    ::testing::Values(LimitCase{"FirstBufferFull", LineReader::kInitialBuffer, true},
                      LimitCase{"BeyondTheFirstBuffer", LineReader::kInitialBuffer + 1, true},
                      LimitCase{"AtTheLimit", LineReader::kMaxLine, true},
                      LimitCase{"OneByteOver", LineReader::kMaxLine + 1, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HandleTest, AnOverlongLineIsDroppedAsItIsRead) {
    const std::string huge(3 * LineReader::kMaxLine, 'x');
    EXPECT_EQ(serve(huge + "\n{\"op\":\"stop\"}\n", 65536), "");
    // The line is three times the limit, so a server that read to its end before refusing it would
    // have consumed far more than this allows.
    EXPECT_LE(record->consumed, LineReader::kMaxLine)
        << "the server stops reading once the limit is reached";
}

TEST_F(HandleTest, ALineAtTheLimitAfterEarlierLinesIsServed) {
    // The earlier lines' bytes must not count against the next line.
    const std::string small = "{\"op\":\"status\"}\n";
    // The input is 32 bytes longer than the limit, two lines of 16 bytes before one of kMaxLine.
    // The last line fits only if the room taken by the answered ones is used again.
    EXPECT_EQ(serve(small + small + paddedStatus(LineReader::kMaxLine), 4096),
              kIdle + kIdle + kIdle);
}

}  // namespace
}  // namespace zemora
