#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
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
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(outcome));
        _changed.notify_all();
    }

    Result<std::unique_ptr<platform::PipeConnection>> accept() override {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _closed || !_queue.empty(); });
        if (_closed) {
            return fail("listener closed");
        }
        auto next = std::move(_queue.front());
        _queue.pop_front();
        if (auto* error = std::get_if<Error>(&next)) {
            return std::unexpected(*error);
        }
        return std::move(std::get<1>(next));
    }

    void close() override {
        std::lock_guard lock(_mutex);
        _closed = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Outcome> _queue;
    bool _closed = false;
};

class AcceptLoopTest : public ::testing::Test {
protected:
    test::FakeSystem system;
    std::shared_ptr<Tunnel> tunnel = std::make_shared<Tunnel>(40, system.deps());
    test::LogRecorder log;
    FakeListener listener;
    std::stop_source stop;

    std::shared_ptr<test::ConnectionRecord> pushClient(std::string input) {
        auto record = std::make_shared<test::ConnectionRecord>();
        listener.push(std::make_unique<test::FakePipeConnection>(std::move(input), record));
        return record;
    }
};

TEST_F(AcceptLoopTest, ServesClientsUntilTheContextEnds) {
    Status result = fail("not returned");
    std::jthread server(
        [&] { result = acceptClients(stop.get_token(), listener, tunnel, log.logf()); });

    const auto first = pushClient("{\"op\":\"status\"}\n");
    listener.push(Error{"the pipe broke"});
    const auto second = pushClient("{\"op\":\"stop\"}\n");
    ASSERT_TRUE(test::eventually([&] {
        std::scoped_lock lock(first->mutex, second->mutex);
        return first->closed && second->closed;
    }));
    EXPECT_EQ(first->written, "{\"ok\":true,\"running\":false}\n");
    EXPECT_EQ(second->written, "{\"ok\":true,\"running\":false}\n");

    stop.request_stop();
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
    const auto talker = pushClient("{\"op\":\"status\"}\n");

    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(talker->mutex);
        return talker->closed;
    }));
    EXPECT_EQ(talker->written, "{\"ok\":true,\"running\":false}\n");
    silentInput->close();
    stop.request_stop();
}

bool closedUnanswered(test::ConnectionRecord& record) {
    std::lock_guard lock(record.mutex);
    return record.closed && record.written.empty() && record.consumed == 0;
}

TEST_F(AcceptLoopTest, ClosesClientsBeyondTheCapAndLogsOncePerBurst) {
    const ConnectionLimits limits{.maxConnections = 2, .lineDeadline = std::chrono::minutes(1)};
    std::jthread server(
        [&] { (void)acceptClients(stop.get_token(), listener, tunnel, log.logf(), limits); });
    const auto pushSilent = [&] {
        auto input = std::make_shared<test::BytePipe>();
        listener.push(std::make_unique<test::BytePipeConnection>(input));
        return input;
    };
    const auto first = pushSilent();
    const auto second = pushSilent();
    std::vector<std::shared_ptr<test::ConnectionRecord>> excess;
    for (int i = 0; i < 3; ++i) {
        excess.push_back(pushClient("{\"op\":\"status\"}\n"));
    }
    for (const auto& record : excess) {
        ASSERT_TRUE(test::eventually([&] { return closedUnanswered(*record); }));
    }
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"accept: too many clients, closing the excess"});

    // A slot comes free once a client has gone; the next one is served, which ends the burst.
    first->close();
    ASSERT_TRUE(test::eventually([&] {
        const auto talker = pushClient("{\"op\":\"status\"}\n");
        if (!test::eventually([&] {
                std::lock_guard lock(talker->mutex);
                return talker->closed;
            })) {
            return false;
        }
        std::lock_guard lock(talker->mutex);
        return talker->written == "{\"ok\":true,\"running\":false}\n";
    }));
    const auto third = pushSilent();
    const auto late = pushClient("{\"op\":\"status\"}\n");
    ASSERT_TRUE(test::eventually([&] { return closedUnanswered(*late); }));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"accept: too many clients, closing the excess",
                                        "accept: too many clients, closing the excess"}));
    second->close();
    third->close();
    stop.request_stop();
}

TEST_F(AcceptLoopTest, ReturnsAtOnceWhenTheContextHasAlreadyEnded) {
    stop.request_stop();
    EXPECT_TRUE(acceptClients(stop.get_token(), listener, tunnel, log.logf()));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace zemora
