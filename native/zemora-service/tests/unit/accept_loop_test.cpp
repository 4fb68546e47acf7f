/*
 * Runs acceptClients() against a listener whose outcomes the test queues, and checks whom it
 * serves, cuts or turns away. The loop has its own thread in all but the last test, so tests poll
 * with eventually() until it has reacted and then compare replies, cancellations and log lines.
 * The crowded tests allow two connections: a further client displaces the longest idle one,
 * failing that the reply that began first, and is itself closed when both places hold requests
 * still being worked on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "fakes/byte_pipe.h"
#include "fakes/eventually.h"
#include "fakes/fake_pipe_connection.h"
#include "fakes/fake_system.h"
#include "fakes/log_recorder.h"
#include "pipe.h"

namespace zemora {
namespace {

// Hands out the queued outcomes of accept(); when none is left it blocks until closed, and
// after close() every accept fails, as the real listeners do.
class FakeListener : public platform::PipeListener {
public:
    using Outcome = std::variant<Error, std::unique_ptr<platform::PipeConnection>>;

    void push(Outcome outcome) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(outcome));
        changed_.notify_all();
    }

    Result<std::unique_ptr<platform::PipeConnection>> accept() override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !queue_.empty(); });
        // Checked before the queue, so outcomes still queued when close() is called are not handed
        // out.
        if (closed_) {
            return fail("listener closed");
        }
        auto next = std::move(queue_.front());
        queue_.pop_front();
        if (auto* error = std::get_if<Error>(&next)) {
            return std::unexpected(*error);
        }
        // std::get yields an lvalue here, and a unique_ptr can only leave it by a move.
        return std::move(std::get<1>(next));
    }

    void close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Outcome> queue_;
    bool closed_ = false;
};

// In the tests based directly on this fixture the server thread is a local of the test body, so it
// is joined before the members it refers to are destroyed.
class AcceptLoopTest : public ::testing::Test {
protected:
    test::FakeSystem system;
    std::shared_ptr<Tunnel> tunnel = std::make_shared<Tunnel>(40, system.deps());
    test::LogRecorder log;
    FakeListener listener;
    std::stop_source stop;

    // The record is shared with the connection, so the test can still read it after the server has
    // destroyed the connection.
    std::shared_ptr<test::ConnectionRecord> pushClient(std::string input) {
        auto record = std::make_shared<test::ConnectionRecord>();
        listener.push(std::make_unique<test::FakePipeConnection>(std::move(input), record));
        return record;
    }
};

TEST_F(AcceptLoopTest, ServesClientsUntilTheContextEnds) {
    // Starts as a failure, so the check at the end passes only if the loop has returned success.
    Status result = fail("not returned");
    std::jthread server(
        [&] { result = acceptClients(stop.get_token(), listener, tunnel, log.logf()); });

    const auto first = pushClient("{\"op\":\"status\"}\n");
    // A failed accept between two clients is logged and must not end the loop: the second client
    // is still served.
    listener.push(Error{"the pipe broke"});
    const auto second = pushClient("{\"op\":\"stop\"}\n");
    ASSERT_TRUE(test::eventually([&] {
        // scoped_lock takes both mutexes without risk of deadlock, whatever order another thread
        // uses.
        std::scoped_lock lock(first->mutex, second->mutex);
        return first->closed && second->closed;
    }));
    EXPECT_EQ(first->written, "{\"ok\":true,\"running\":false}\n");
    EXPECT_EQ(second->written, "{\"ok\":true,\"running\":false}\n");

    stop.request_stop();
    // The server thread writes result, so it must be joined before result is read.
    server.join();
    EXPECT_TRUE(result) << "ending the context is not an error";
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"accept: the pipe broke", "tunnel stopped"}));
}

TEST_F(AcceptLoopTest, AClientThatNeverSpeaksDoesNotHoldUpOthers) {
    std::jthread server(
        [&] { (void)acceptClients(stop.get_token(), listener, tunnel, log.logf()); });

    // A client whose connection blocks in read until the test lets it go.
    const auto silentInput = std::make_shared<test::BytePipe>();
    listener.push(std::make_unique<test::BytePipeConnection>(silentInput));
    // Queued behind the silent client, so a loop that served one client at a time would never get
    // to it.
    const auto talker = pushClient("{\"op\":\"status\"}\n");

    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(talker->mutex);
        return talker->closed;
    }));
    EXPECT_EQ(talker->written, "{\"ok\":true,\"running\":false}\n");
    // Ends the blocked read, so that the thread serving the silent client can finish.
    silentInput->close();
    // The loop watches this stop source and not the jthread's own; without the request, the join
    // in the jthread's destructor would wait for a loop that never ends.
    stop.request_stop();
}

// A refused client is closed before a single byte of its request is read, which consumed == 0
// shows. All three values are read under one lock, so they belong to the same moment.
bool closedUnanswered(test::ConnectionRecord& record) {
    std::lock_guard lock(record.mutex);
    return record.closed && record.written.empty() && record.consumed == 0;
}

bool answeredWithIdle(test::ConnectionRecord& record) {
    std::lock_guard lock(record.mutex);
    return record.closed && record.written == "{\"ok\":true,\"running\":false}\n";
}

// The two messages tell the outcomes of a crowd apart: here newcomers are turned away, below
// clients that hold a place are cut to let one in.
const std::string kRefusal = "accept: too many clients, closing the excess";
const std::string kEviction = "accept: too many clients, closing the longest idle ones";

class CrowdedAcceptLoopTest : public AcceptLoopTest {
protected:
    // The deadline of a minute is far longer than these tests should take, so a client that is cut
    // was cut for room and not for being slow.
    static constexpr ConnectionLimits kTwoPlaces{.maxConnections = 2,
                                                 .lineDeadline = std::chrono::minutes(1)};

    void SetUp() override {
        server_ = std::jthread([this] {
            (void)acceptClients(stop.get_token(), listener, tunnel, log.logf(), kTwoPlaces);
        });
    }
    // A client held in a reply or blocked in a read would keep its thread waiting, so both are let
    // go before the loop is asked to stop. The loop's thread is joined later, when server_ is
    // destroyed.
    void TearDown() override {
        for (const auto& input : inputs_) {
            input->releaseReplies();
            input->close();
        }
        stop.request_stop();
    }

    // A client over a pipe the test feeds as it goes; it has sent nothing yet.
    std::shared_ptr<test::BytePipe> pushPipe() {
        auto input = std::make_shared<test::BytePipe>();
        inputs_.push_back(input);
        listener.push(std::make_unique<test::BytePipeConnection>(input));
        return input;
    }

    // A client whose status request is being answered: its reply waits for the test.
    std::shared_ptr<test::BytePipe> pushBeingAnswered() {
        auto input = std::make_shared<test::BytePipe>();
        // Held before the request is written and the client is queued, so the reply cannot slip
        // out first. Waiting below until the reply is blocked also fixes the order: of two such
        // clients, the one pushed first began its reply first.
        input->holdReplies();
        input->write("{\"op\":\"status\"}\n");
        inputs_.push_back(input);
        listener.push(std::make_unique<test::BytePipeConnection>(input));
        EXPECT_TRUE(test::eventually([&] { return input->replyWaiting(); }));
        return input;
    }

private:
    std::vector<std::shared_ptr<test::BytePipe>> inputs_;
    // Declared last and so destroyed first: the join happens while inputs_ and the base fixture,
    // which the loop uses, still exist.
    std::jthread server_;
};

TEST_F(CrowdedAcceptLoopTest, ClosesNewcomersWhileEveryRequestIsWorkedOnAndLogsOncePerSpell) {
    // Start requests whose tunnel program is slow to start: one waits for the program, the
    // other for the tunnel; both are being worked on.
    const auto pushTwoStarts = [&] {
        system.spawner.holdSpawns();
        std::vector<std::shared_ptr<test::BytePipe>> starts{pushPipe(), pushPipe()};
        for (const auto& start : starts) {
            start->write("{\"op\":\"start\",\"config\":{}}\n");
        }
        // One waiting spawn and not two, because the second start does not reach the spawner while
        // the first holds the tunnel.
        EXPECT_TRUE(test::eventually([&] { return system.spawner.spawnsWaiting() == 1; }));
        return starts;
    };
    // Counts one message instead of comparing the whole log, since starting the tunnel adds lines
    // of its own.
    const auto refusals = [&] {
        const auto lines = log.lines();
        return std::count(lines.begin(), lines.end(), kRefusal);
    };

    const auto starts = pushTwoStarts();
    std::vector<std::shared_ptr<test::ConnectionRecord>> excess;
    // Both places hold requests being worked on, so none of the three newcomers can displace
    // anyone. Each is closed unread, yet together they leave one log line.
    for (int i = 0; i < 3; ++i) {
        excess.push_back(pushClient("{\"op\":\"status\"}\n"));
    }
    for (const auto& record : excess) {
        ASSERT_TRUE(test::eventually([&] { return closedUnanswered(*record); }));
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{kRefusal});

    // Both are answered, none was cut; once their clients have gone, a client finds a free
    // place and is served, which ends the spell.
    system.spawner.releaseSpawns();
    for (const auto& start : starts) {
        ASSERT_TRUE(test::eventually([&] { return !start->replies().empty(); }));
        EXPECT_FALSE(start->cancelled()) << "a request was cut";
        EXPECT_EQ(start->replies(), "{\"ok\":true,\"running\":false}\n");
        start->close();
        // The place is free only once the server has closed its side; a client pushed earlier
        // could still meet a full house and be refused.
        ASSERT_TRUE(test::eventually([&] { return start->readerClosed(); }));
    }
    const auto talker = pushClient("{\"op\":\"status\"}\n");
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(talker->mutex);
        return talker->closed && !talker->written.empty();
    }));
    // Still the one line from the three refusals: the client that was served added none.
    EXPECT_EQ(refusals(), 1);

    // The next crowding is a new spell, logged again.
    const auto moreStarts = pushTwoStarts();
    const auto late = pushClient("{\"op\":\"status\"}\n");
    ASSERT_TRUE(test::eventually([&] { return closedUnanswered(*late); }));
    // Serving a client in between ended the first spell, so this single refusal is logged although
    // the text is the same.
    EXPECT_EQ(refusals(), 2);
    // Answered before the test ends: the threads serving them log into this test's log.
    system.spawner.releaseSpawns();
    for (const auto& start : moreStarts) {
        ASSERT_TRUE(test::eventually([&] { return !start->replies().empty(); }));
    }
}

TEST_F(CrowdedAcceptLoopTest, AReplyThatTheClientDoesNotReadIsCutWhenNobodyElseCanMakeRoom) {
    const auto first = pushBeingAnswered();
    const auto second = pushBeingAnswered();
    // Both places are taken by clients with a blocked reply and nobody is idle, so one of these
    // replies has to give way.
    const auto talker = pushClient("{\"op\":\"status\"}\n");
    ASSERT_TRUE(test::eventually([&] { return answeredWithIdle(*talker); }))
        << "clients that do not read their replies kept a newcomer out";
    EXPECT_TRUE(first->cancelled()) << "the reply that began first makes room";
    EXPECT_FALSE(second->cancelled());
    // A cut reply is logged with the same message as a cut idle client.
    EXPECT_EQ(log.lines(), std::vector<std::string>{kEviction});
}

// How the clients that hold every place are idle.
enum class Idleness { NeverSent, HalfALine, BetweenLines };

struct IdleCase {
    const char* name;
    Idleness idleness;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const IdleCase& row, std::ostream* out) {
    *out << row.name;
}

class IdleClientsTest : public CrowdedAcceptLoopTest,
                        public ::testing::WithParamInterface<IdleCase> {
protected:
    // A client made idle the row's way; it is waiting for its line when this returns.
    std::shared_ptr<test::BytePipe> pushIdle() {
        auto input = pushPipe();
        switch (GetParam().idleness) {
            case Idleness::NeverSent:
                break;
            case Idleness::HalfALine:
                // Without a line feed there is no complete request, so nothing is answered and the
                // server goes on reading.
                input->write("{\"op\":\"sta");
                break;
            case Idleness::BetweenLines:
                input->write("{\"op\":\"status\"}\n");
                // The reply must be out before the wait below, or the reader could be seen waiting
                // for the first line instead of the one after it.
                EXPECT_TRUE(test::eventually([&] { return !input->replies().empty(); }));
                break;
        }
        // Returning only once the server waits for input fixes the order of idleness: a client
        // made earlier has been idle longer.
        EXPECT_TRUE(test::eventually([&] { return input->readerWaiting(); }));
        return input;
    }

    // Cancelled shows that the server cut the client, readerClosed that it has also let go of the
    // connection.
    static bool closedByTheServer(test::BytePipe& input) {
        return input.cancelled() && input.readerClosed();
    }
};

// With two places the holders go from first and second to second and third, then third and fourth,
// and at last fourth and the talker. Each newcomer displaces the one that has waited longest, so
// fourth is the only idle client left.
TEST_P(IdleClientsTest, MakeRoomForNewcomersTheLongestIdleFirst) {
    const auto first = pushIdle();
    const auto second = pushIdle();
    // A client that is idle between lines already has one reply, so the later check compares with
    // this copy and not with an empty string.
    const auto firstReplies = first->replies();

    // Newcomers that stay idle themselves push the idle ones out in turn.
    const auto third = pushPipe();
    // Waiting for each cut before pushing the next client keeps the arrivals, and with them the
    // expected victims, in a fixed order.
    ASSERT_TRUE(test::eventually([&] { return closedByTheServer(*first); }));
    const auto fourth = pushPipe();
    ASSERT_TRUE(test::eventually([&] { return closedByTheServer(*second); }));
    const auto talker = pushClient("{\"op\":\"status\"}\n");
    ASSERT_TRUE(test::eventually([&] { return answeredWithIdle(*talker); }))
        << "a client that sends its line at once is answered";
    ASSERT_TRUE(test::eventually([&] { return closedByTheServer(*third); }));

    EXPECT_FALSE(fourth->cancelled());
    EXPECT_EQ(first->replies(), firstReplies) << "the half-sent line is never answered";
    // Three clients were cut without a break in the crowding, which makes one line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{kEviction});
}

INSTANTIATE_TEST_SUITE_P(Idleness, IdleClientsTest,
                         ::testing::Values(IdleCase{"NeverSent", Idleness::NeverSent},
                                           IdleCase{"HalfALine", Idleness::HalfALine},
                                           IdleCase{"BetweenLines", Idleness::BetweenLines}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CrowdedAcceptLoopTest, AClientBeingAnsweredKeepsItsPlaceWhenAnIdleOneCanGo) {
    const auto idle = pushPipe();
    // The idle client must be waiting for its line before the other arrives, so the crowd consists
    // of one idle and one busy client.
    ASSERT_TRUE(test::eventually([&] { return idle->readerWaiting(); }));
    const auto busy = pushBeingAnswered();
    const auto talker = pushClient("{\"op\":\"status\"}\n");
    ASSERT_TRUE(test::eventually([&] { return answeredWithIdle(*talker); }));
    EXPECT_TRUE(idle->cancelled());
    EXPECT_FALSE(busy->cancelled());
    // Not being cancelled is not enough: once released, the reply must arrive whole.
    busy->releaseReplies();
    EXPECT_TRUE(
        test::eventually([&] { return busy->replies() == "{\"ok\":true,\"running\":false}\n"; }));
}

TEST_F(AcceptLoopTest, ReturnsAtOnceWhenTheContextHasAlreadyEnded) {
    stop.request_stop();
    // Runs on the test's own thread with an empty queue, so a loop that missed the earlier stop
    // would block in accept() and hang the test. The empty log shows that ending this way is not
    // reported as a failed accept.
    EXPECT_TRUE(acceptClients(stop.get_token(), listener, tunnel, log.logf()));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace zemora
