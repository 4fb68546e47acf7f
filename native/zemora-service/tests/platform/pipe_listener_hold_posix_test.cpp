// The listener's watch over clients held between their lines, on real Unix sockets.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "platform/pipe_listener.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using namespace std::chrono_literals;

// The least the listener can hold. It owns its connection, so whoever destroys the held object
// ends the connection with it.
class HeldClient final : public PipeListener::Waiting {
public:
    explicit HeldClient(std::unique_ptr<PipeConnection> connection)
        : connection_(std::move(connection)) {}
    PipeConnection& connection() override { return *connection_; }

private:
    std::unique_ptr<PipeConnection> connection_;
};

// A connection that listenPipe() did not make and that has no socket behind it. Its calls do
// nothing and report success, as hold() is expected to turn it away by its kind.
class ForeignConnection final : public PipeConnection {
public:
    Result<std::size_t> read(std::span<char>) override { return std::size_t{0}; }
    Result<std::size_t> readWithin(std::span<char>, std::chrono::milliseconds) override {
        return std::size_t{0};
    }
    Status writeAll(std::string_view) override { return {}; }
    void cancel() override {}
};

// A plain blocking client that owns its descriptor. Copying is deleted because two copies would
// close the same descriptor number.
class Client {
public:
    explicit Client(const std::string& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // On a Unix stream socket connect() finishes once the client is in the listener's queue,
        // without an accept. A test can therefore connect first and call next() afterwards on the
        // same thread.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& text) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end
        // the test process.
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // What one receive got; empty when the server closed.
    std::string receive() {
        char buffer[256];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    void setReceiveBuffer(int bytes) {
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Forgetting the number keeps the destructor from closing it again after an explicit
            // close(), when it may already belong to another file.
            fd_ = -1;
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

class HoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Allowing the uid that runs the test lets its own clients in, so no root is needed here.
        auto made = listenPipe(path, std::to_string(::getuid()));
        ASSERT_TRUE(made) << made.error().text;
        listener = std::move(*made);
    }
    void TearDown() override {
        // Null when SetUp() failed or when the test destroyed the listener itself.
        if (listener) {
            listener->close();
        }
    }

    // next(), given up (and failed) when nothing comes within 10 s.
    Result<PipeListener::Arrival> next() {
        auto arrival = std::async(std::launch::async, [this] { return listener->next(); });
        // get() below waits for the thread without limit, so after 10 s the listener is closed to
        // make its next() return.
        if (arrival.wait_for(10s) != std::future_status::ready) {
            listener->close();
        }
        return arrival.get();
    }

    std::unique_ptr<PipeConnection> newcomer() {
        auto arrival = next();
        EXPECT_TRUE(arrival && arrival->newcomer) << "no client came";
        return arrival ? std::move(arrival->newcomer) : nullptr;
    }

    zemora::test::ScratchDir dir;
    // Built from dir, which must stay declared above it. The listener comes last, so it is
    // destroyed before the scratch folder goes.
    std::string path = (dir.path() / "zemora.sock").string();
    std::unique_ptr<PipeListener> listener;
};

enum class Then { Sends, Closes, IsCancelled };

struct ReturnCase {
    const char* name;
    Then then;
    // What a read that does not wait gives the server once the client is back: its bytes, ""
    // for its end, or nullopt for a failed read.
    std::optional<std::string> read;
};

class HeldClientReturnTest : public HoldTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(HeldClientReturnTest, ComesBackFromNextWithWhatHappened) {
    Client client(path);
    ASSERT_TRUE(client.connected());
    auto connection = newcomer();
    ASSERT_TRUE(connection);
    char buffer[64];
    // The result has two layers: the outer one says whether the read failed, the inner one is
    // empty when nothing has arrived and otherwise holds the byte count, 0 meaning the client's
    // end.
    const auto nothingYet = connection->readArrived(buffer);
    ASSERT_TRUE(nothingYet);
    EXPECT_FALSE(nothingYet->has_value()) << "a read that does not wait found something";

    auto held = std::make_unique<HeldClient>(std::move(connection));
    // Ownership moves into the listener on the next line; the address stays valid while it holds
    // the object and later shows that the very same one came back.
    PipeListener::Waiting* const heldAt = held.get();
    // hold() returns null when it takes the client and gives the client back when it does not.
    ASSERT_EQ(listener->hold(std::move(held)), nullptr);

    switch (GetParam().then) {
        case Then::Sends:
            ASSERT_TRUE(client.send("{\"op\":\"status\"}\n"));
            break;
        case Then::Closes:
            client.close();
            break;
        case Then::IsCancelled:
            heldAt->connection().cancel();
            break;
    }
    auto arrival = next();
    ASSERT_TRUE(arrival);
    ASSERT_TRUE(arrival->returning);
    EXPECT_EQ(arrival->returning.get(), heldAt);
    const auto got = arrival->returning->connection().readArrived(buffer);
    if (!GetParam().read) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got) << got.error().text;
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ(std::string(buffer, **got), *GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, HeldClientReturnTest,
    ::testing::Values(ReturnCase{"WhenItSends", Then::Sends, "{\"op\":\"status\"}\n"},
                      ReturnCase{"WhenItCloses", Then::Closes, ""},
                      ReturnCase{"WhenItIsCancelled", Then::IsCancelled, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HoldTest, AClientHeldAgainComesBackAgainAndNewcomersGetThroughMeanwhile) {
    Client client(path);
    ASSERT_TRUE(client.connected());
    auto connection = newcomer();
    ASSERT_TRUE(connection);
    auto held = std::make_unique<HeldClient>(std::move(connection));
    char buffer[64];
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(listener->hold(std::move(held)), nullptr);
        // Connects while the first client is held and silent, so next() has to deliver this
        // newcomer and not wait for the held one.
        Client other(path);
        ASSERT_TRUE(other.connected());
        EXPECT_TRUE(newcomer()) << "a held client kept a newcomer out";
        ASSERT_TRUE(client.send("x"));
        auto arrival = next();
        ASSERT_TRUE(arrival && arrival->returning);
        // The cast is sound because this test holds nothing but a HeldClient. Taking ownership
        // back lets the next round hold the same client again.
        held.reset(static_cast<HeldClient*>(arrival->returning.release()));
        const auto got = held->connection().readArrived(buffer);
        ASSERT_TRUE(got && got->has_value());
        EXPECT_EQ(**got, 1u);
    }
}

TEST_F(HoldTest, HeldClientsAreClosedWithTheListener) {
    Client client(path);
    ASSERT_TRUE(client.connected());
    auto connection = newcomer();
    ASSERT_TRUE(connection);
    ASSERT_EQ(listener->hold(std::make_unique<HeldClient>(std::move(connection))), nullptr);
    listener.reset();
    EXPECT_EQ(client.receive(), "") << "the held client's connection stayed open";
}

TEST_F(HoldTest, AClientOnAnotherKindOfConnectionIsGivenBack) {
    auto foreign = std::make_unique<HeldClient>(std::make_unique<ForeignConnection>());
    PipeListener::Waiting* const at = foreign.get();
    EXPECT_EQ(listener->hold(std::move(foreign)).get(), at);
}

TEST_F(HoldTest, AWriteThatMustNotWaitStopsWhereTheClientsBufferIsFull) {
    Client client(path);
    ASSERT_TRUE(client.connected());
    client.setReceiveBuffer(4096);
    auto connection = newcomer();
    ASSERT_TRUE(connection);
    // Far more than a socket's buffers hold.
    const std::string reply(32 * 1024 * 1024, 'r');
    const auto sent = connection->writeWhatFits(reply);
    ASSERT_TRUE(sent) << sent.error().text;
    EXPECT_GT(*sent, 0u);
    // Both bounds matter: some bytes must go out, but a count equal to the whole reply would mean
    // the write had waited for the client.
    EXPECT_LT(*sent, reply.size());
    // receive() takes at most 256 bytes at once, so this is the start of the reply.
    EXPECT_EQ(client.receive(), std::string(256, 'r'));
}

}  // namespace
}  // namespace zemora::platform
