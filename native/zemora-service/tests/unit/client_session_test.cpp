/*
 * Drives a ClientSession in its two steps: answerArrived() handles what can be answered without
 * waiting, and serve() takes over the rest unless the first step said Over. The session owns its
 * place in the registry, and the fake connection behind it reports what was written and whether it
 * was closed into a ConnectionRecord. The fixture shares that record, so it can still be read once
 * the session and its connection are gone.
 */
#include "client_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "connection_registry.h"
#include "fakes/fake_pipe_connection.h"
#include "fakes/fake_system.h"
#include "fakes/log_recorder.h"

namespace zemora {
namespace {

using Progress = ClientSession::Progress;

const std::string kStatus = "{\"op\":\"status\"}\n";
// Also the expected reply to a stop when no tunnel runs, not just to a status.
const std::string kIdle = "{\"ok\":true,\"running\":false}\n";
const std::string kMalformed = "{\"ok\":false,\"error\":\"malformed request\",\"running\":false}\n";
const std::string kStart = "{\"op\":\"start\",\"config\":{}}\n";

struct ArrivalCase {
    const char* name;
    // The client's whole stream; arrived only limits how much of it answerArrived() finds ready,
    // and serve() reads the remainder.
    std::string input;
    // Bytes of the input that have arrived when the session is first answered; unset for a
    // connection that cannot tell.
    std::optional<std::size_t> arrived;
    // Whether the end of the stream is already visible as well; with no input left this makes the
    // session Over at once.
    bool endArrived;
    // How many reply bytes the client takes without waiting. The reply in kIdle is 28 bytes long,
    // so room for 10 lets {"ok":true out at once and leaves 18 to serve().
    std::size_t roomForWrites;
    Progress progress;
    // What the client has been sent when answerArrived() returns, and once serve() has served
    // the rest of the input to its end.
    std::string writtenAtOnce;
    // Equals writtenAtOnce where the progress is Over, since serve() is not called then.
    std::string writtenInTheEnd;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ArrivalCase& row, std::ostream* out) {
    *out << row.name;
}

// The largest std::size_t, beyond the length of any input or reply here: everything has arrived,
// or writes have no limit.
const std::size_t kAll = static_cast<std::size_t>(-1);

// Members are built in the order they are declared and destroyed in reverse: system has to come
// before tunnel, which is built from system.deps().
class ClientSessionTest : public ::testing::Test {
protected:
    test::FakeSystem system;
    Tunnel tunnel{40, system.deps()};
    test::LogRecorder log;
    // One place is enough for a single session, and it makes a second admit() push the first
    // client out.
    ConnectionRegistry registry{1};
    std::shared_ptr<test::ConnectionRecord> record = std::make_shared<test::ConnectionRecord>();

    std::unique_ptr<ClientSession> admit(std::unique_ptr<test::FakePipeConnection> connection) {
        auto admission = registry.admit(std::move(connection));
        EXPECT_TRUE(admission.place);
        return std::make_unique<ClientSession>(std::move(*admission.place),
                                               std::chrono::minutes(1));
    }

    // Copies the text under the record's lock, so the caller compares its own copy after the lock
    // is released.
    std::string written() {
        std::lock_guard lock(record->mutex);
        return record->written;
    }
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ClientSessionArrivalTest : public ClientSessionTest,
                                 public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ClientSessionArrivalTest, AnswersAtOnceWhatNeedsNoWaitAndLeavesTheRestToAThread) {
    const auto& row = GetParam();
    auto connection = std::make_unique<test::FakePipeConnection>(row.input, record, 7);
    // The fake is set up before admit(), which moves the connection away and leaves the test no
    // pointer to it.
    connection->arrived = row.arrived;
    connection->endArrived = row.endArrived;
    connection->roomForWrites = row.roomForWrites;
    auto session = admit(std::move(connection));

    EXPECT_EQ(session->answerArrived(tunnel, log.logf()), row.progress);
    EXPECT_EQ(written(), row.writtenAtOnce);
    EXPECT_TRUE(system.spawner.programs().empty()) << "a start was carried out on the spot";

    // WaitsForInput goes to serve() too, not just NeedsAThread. In NothingYet the first step
    // writes nothing, and serve() then reads the status line and writes kIdle.
    if (row.progress != Progress::Over) {
        session->serve(tunnel, log.logf());
    }
    EXPECT_EQ(written(), row.writtenInTheEnd);
    // Destroying the session must leave the connection closed, whichever way the row ended.
    session.reset();
    EXPECT_TRUE(record->closed);
}

// HalfALine has 5 of the 16 bytes of kStatus, {"op" without its line feed, so there is no line to
// answer yet. ALongRunOfLines sends five status lines that have all arrived: four are answered at
// once and the fifth is left to serve().
INSTANTIATE_TEST_SUITE_P(
    Arrivals, ClientSessionArrivalTest,
    ::testing::Values(
        ArrivalCase{"AStatusIsAnsweredAtOnce", kStatus, kAll, false, kAll, Progress::WaitsForInput,
                    kIdle, kIdle},
        ArrivalCase{"AMalformedLineIsAnsweredAtOnce", "nope\n", kAll, false, kAll,
                    Progress::WaitsForInput, kMalformed, kMalformed},
        ArrivalCase{"ASecondLineThatArrivedWithTheFirstIsAnsweredToo", kStatus + kStatus, kAll,
                    false, kAll, Progress::WaitsForInput, kIdle + kIdle, kIdle + kIdle},
        ArrivalCase{"NothingYet", kStatus, 0, false, kAll, Progress::WaitsForInput, "", kIdle},
        ArrivalCase{"AClientThatClosedUnheard", "", 0, true, kAll, Progress::Over, "", ""},
        ArrivalCase{"HalfALineWaitsOnAThreadForItsDeadline", kStatus, 5, false, kAll,
                    Progress::NeedsAThread, "", kIdle},
        ArrivalCase{"AStartIsLeftToAThread", kStart, kAll, false, kAll, Progress::NeedsAThread, "",
                    "{\"ok\":true,\"running\":false}\n"},
        ArrivalCase{"AStopIsLeftToAThread", "{\"op\":\"stop\"}\n", kAll, false, kAll,
                    Progress::NeedsAThread, "", kIdle},
        ArrivalCase{"AReplyThatDoesNotFitIsFinishedByAThread", kStatus, kAll, false, 10,
                    Progress::NeedsAThread, kIdle.substr(0, 10), kIdle},
        ArrivalCase{"ALongRunOfLinesIsServedByAThread",
                    kStatus + kStatus + kStatus + kStatus + kStatus, kAll, false, kAll,
                    Progress::NeedsAThread, kIdle + kIdle + kIdle + kIdle,
                    kIdle + kIdle + kIdle + kIdle + kIdle},
        ArrivalCase{"AConnectionThatCannotTellIsServedByAThread", kStatus, std::nullopt, false,
                    kAll, Progress::WaitsForInput, "", kIdle}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ClientSessionTest, AStartLeftToAThreadIsCarriedOutThere) {
    auto connection = std::make_unique<test::FakePipeConnection>(kStart, record);
    connection->arrived = kStart.size();
    auto session = admit(std::move(connection));
    // Stops the test here on another result, as the checks below only mean something if the start
    // was really left over.
    ASSERT_EQ(session->answerArrived(tunnel, log.logf()), Progress::NeedsAThread);
    EXPECT_TRUE(system.spawner.programs().empty());
    session->serve(tunnel, log.logf());
    EXPECT_EQ(system.spawner.programs().size(), 1u);
    EXPECT_EQ(written(), "{\"ok\":true,\"running\":false}\n");
    // The list is compared whole, so answerArrived() must not have logged anything before the
    // start was carried out.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"tunnel started"}));
}

TEST_F(ClientSessionTest, AHeldClientThatLostItsPlaceIsOverWhenItComesBack) {
    auto connection = std::make_unique<test::FakePipeConnection>(kStatus, record);
    connection->arrived = kStatus.size();
    auto session = admit(std::move(connection));
    ASSERT_EQ(session->answerArrived(tunnel, log.logf()), Progress::WaitsForInput);

    // While it waits for its next line, a newcomer takes the only place.
    auto newcomer = registry.admit(
        std::make_unique<test::FakePipeConnection>("", std::make_shared<test::ConnectionRecord>()));
    ASSERT_TRUE(newcomer.place);
    EXPECT_TRUE(newcomer.evicted);
    // The connection itself has not ended; losing the place alone makes the session Over, and the
    // reply it sent earlier stays the only one.
    EXPECT_EQ(session->answerArrived(tunnel, log.logf()), Progress::Over);
    EXPECT_EQ(written(), kIdle);
}

TEST_F(ClientSessionTest, AClientThatClosesAfterItsAnswerIsOverWhenItComesBack) {
    auto connection = std::make_unique<test::FakePipeConnection>(kStatus, record);
    connection->arrived = kStatus.size();
    // The end is visible from the beginning, yet the first call answers the line and returns
    // WaitsForInput. The second call finds nothing but the end and returns Over.
    connection->endArrived = true;
    auto session = admit(std::move(connection));
    EXPECT_EQ(session->answerArrived(tunnel, log.logf()), Progress::WaitsForInput);
    EXPECT_EQ(session->answerArrived(tunnel, log.logf()), Progress::Over);
    EXPECT_EQ(written(), kIdle);
}

}  // namespace
}  // namespace zemora
