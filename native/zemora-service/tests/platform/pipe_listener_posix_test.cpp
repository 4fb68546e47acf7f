/*
 * Checks the Unix socket listener with real sockets, processes and resource limits. The fixture
 * makes a listener for a fixed uid in a scratch folder, which needs root, so its tests are skipped
 * without it. From there a test either starts the serving thread and sends forked peers, whose
 * exit status tells what they saw, or accepts a plain client itself and drives the connection.
 * Teardown closes the listener before it joins the serving thread, since accept() would otherwise
 * keep waiting. Bad paths and user ids are tried without the fixture.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "pipe_cancel_cases.h"
#include "platform/pipe_listener.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using namespace std::chrono_literals;

// Only the number matters: root can give a file to a uid, or take that uid on, without an account
// behind it.
constexpr uid_t kAllowedUid = 4242;
constexpr uid_t kOtherUid = 65534;

// Returns a connected descriptor that the caller must close, or -1. It is used both in the test
// process and in forked peers.
int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a peer of another identity saw, told through its exit status.
enum PeerOutcome { kReplied = 0, kClosedWithoutReply = 1, kCouldNotConnect = 2, kFailed = 3 };

// Connects from a forked process whose effective uid and gid are uid (no other groups), sends a
// line and reports what came back. setfsuid(0) keeps root's view of the file system, so the socket
// file's mode does not stop the peer before the server's own check of its uid.
int peerWithUid(const std::string& path, uid_t uid, bool passFileMode) {
    // The child leaves through _exit() on each path, so it neither returns into the test runner
    // nor runs the parent's exit handlers and destructors.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The order matters: groups and gid go first, because once the effective uid is no longer
        // root the process may not change them.
        if (uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setegid(uid) != 0 || ::seteuid(uid) != 0)) {
            ::_exit(kFailed);
        }
        // This has to follow seteuid(), which also sets the file system uid. It is permitted
        // because the real uid is still 0.
        if (passFileMode) {
            ::setfsuid(0);
        }
        const int fd = connectTo(path);
        if (fd < 0) {
            ::_exit(kCouldNotConnect);
        }
        // The server may have closed already, and the send then fails. Without MSG_NOSIGNAL the
        // peer would die of SIGPIPE and be reported as kFailed instead.
        if (::send(fd, "ping\n", 5, MSG_NOSIGNAL) != 5) {
            ::_exit(kClosedWithoutReply);
        }
        char reply[16];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        // A server that closes with the request unread resets the connection.
        const bool closed = got == 0 || (got < 0 && errno == ECONNRESET);
        ::_exit(got > 0 ? kReplied : closed ? kClosedWithoutReply : kFailed);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A peer ended by a signal has no exit status and counts as kFailed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
}

class PipeListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "giving the socket to another uid needs root";
        }
        // Other uids may pass through the folder; the socket file's own mode is what
        // guards it.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    }

    // Accepts clients on a thread of its own and answers one read of each with "pong\n".
    void serve(PipeListener& listener) {
        // The loop ends at the first accept() that fails, which is how close() in TearDown() stops
        // this thread. A peer that made accept() fail would stop the serving too.
        server_ = std::thread([this, &listener] {
            for (;;) {
                auto connection = listener.accept();
                if (!connection) {
                    return;
                }
                // Counted before the reply is written, so a test whose peer got its reply can read
                // the count without joining this thread.
                ++accepted;
                char buffer[64];
                if (auto got = (*connection)->read(buffer); got && *got > 0) {
                    (void)(*connection)->writeAll("pong\n");
                }
            }
        });
    }

    void TearDown() override {
        // The thread exists only if the test called serve(). It uses the listener by reference, so
        // it must be joined before the fixture destroys listener_.
        if (server_.joinable()) {
            listener_->close();
            server_.join();
        }
    }

    // The fixture keeps ownership and hands out a reference to its pointer, which is null after a
    // failure; callers check it before use.
    std::unique_ptr<PipeListener>& listen() {
        auto made = listenPipe(path, std::to_string(kAllowedUid));
        EXPECT_TRUE(made) << (made ? "" : made.error().text);
        listener_ = made ? std::move(*made) : nullptr;
        return listener_;
    }

    zemora::test::ScratchDir dir;
    std::string path = (dir.path() / "zemora.sock").string();
    std::atomic<int> accepted{0};

private:
    std::unique_ptr<PipeListener> listener_;
    std::thread server_;
};

TEST_F(PipeListenerTest, SocketFileBelongsToTheAllowedUserOnly) {
    ASSERT_TRUE(listen());
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_uid, kAllowedUid);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so none of
    // the latter may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Counts the folder's entries; the socket must be the only one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "nothing of the staging is left beside the socket";
}

struct PeerCase {
    const char* name;
    uid_t uid;
    bool passFileMode;
    PeerOutcome outcome;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const PeerCase& row, std::ostream* out) {
    *out << row.name;
}

class PeerTest : public PipeListenerTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerTest, OnlyRootAndTheAllowedUserAreServed) {
    const auto& param = GetParam();
    auto& listener = listen();
    ASSERT_TRUE(listener);
    serve(*listener);

    EXPECT_EQ(peerWithUid(path, param.uid, param.passFileMode), param.outcome);
    // A root peer afterwards is served, and only the peers that were let in were counted.
    EXPECT_EQ(peerWithUid(path, 0, false), kReplied);
    // For AllowedUser the count is 1 + 1 = 2. For OtherUserPastTheFileMode accept() must drop the
    // peer and go on waiting, neither returning it nor failing, so that only the root peer counts:
    // 1.
    EXPECT_EQ(accepted.load(), param.outcome == kReplied ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerTest,
                         ::testing::Values(PeerCase{"Root", 0, false, kReplied},
                                           PeerCase{"AllowedUser", kAllowedUid, false, kReplied},
                                           PeerCase{"OtherUserPastTheFileMode", kOtherUid, true,
                                                    kClosedWithoutReply},
                                           PeerCase{"OtherUserStoppedByTheFileMode", kOtherUid,
                                                    false, kCouldNotConnect}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PipeListenerTest, ReplacesASocketFileLeftByADeadServer) {
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind() creates the socket file and closing the descriptor does not remove it, which
        // leaves what a killed server leaves: a file nobody listens on.
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    auto& listener = listen();
    ASSERT_TRUE(listener);
    serve(*listener);
    EXPECT_EQ(peerWithUid(path, 0, false), kReplied);
}

TEST_F(PipeListenerTest, ASecondServerOnALiveSocketFailsAndTheFirstKeepsServing) {
    auto& first = listen();
    ASSERT_TRUE(first);
    serve(*first);

    // The refused attempt must leave the live socket file in place, or the root peer below could
    // no longer connect.
    const auto second = listenPipe(path, std::to_string(kAllowedUid));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().text, "Address already in use");
    EXPECT_EQ(peerWithUid(path, 0, false), kReplied);
}

TEST_F(PipeListenerTest, NeverRemovesSomethingThatIsNotASocket) {
    { std::ofstream(path) << "someone's file"; }
    const auto listener = listenPipe(path, std::to_string(kAllowedUid));
    ASSERT_FALSE(listener);
    EXPECT_EQ(listener.error().text, "Address already in use");
    std::ifstream in(path);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "someone's file");
}

TEST_F(PipeListenerTest, CloseUnblocksAWaitingAccept) {
    auto& listener = listen();
    ASSERT_TRUE(listener);
    // accept() runs on another thread because it blocks; the short wait below gives it time to
    // fail early if it does not.
    auto waiting = std::async(std::launch::async, [&] { return listener->accept(); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "no client yet";
    listener->close();
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(listener->accept()) << "later accepts fail too";
}

TEST_F(PipeListenerTest, RemovesItsSocketFileWhenDestroyed) {
    ASSERT_TRUE(listen());
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    // A second listener, owned here, can be destroyed in the middle of the test while the fixture
    // keeps its own.
    auto made = listenPipe((dir.path() / "other.sock").string(), "0");
    ASSERT_TRUE(made);
    made->reset();
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "other.sock")));
}

TEST_F(PipeListenerTest, WritingToAClientThatLeftFailsWithoutEndingTheProcess) {
    auto& listener = listen();
    ASSERT_TRUE(listener);
    const int client = connectTo(path);
    ASSERT_GE(client, 0);
    auto connection = listener->accept();
    ASSERT_TRUE(connection);
    ::close(client);

    const std::string chunk(64 * 1024, 'x');
    Status written;
    // A default Status counts as success, so the loop starts. It stops at the first failed write,
    // or after 64 chunks of 64 KiB, 4 MiB in all.
    for (int i = 0; i < 64 && written; ++i) {
        written = (*connection)->writeAll(chunk);
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text, "Broken pipe");
}

TEST_F(PipeListenerTest, ReadsWhatTheClientSentAndSeesItsEnd) {
    auto& listener = listen();
    ASSERT_TRUE(listener);
    const int client = connectTo(path);
    ASSERT_GE(client, 0);
    auto connection = listener->accept();
    ASSERT_TRUE(connection);
    // Once these 16 bytes are sent the client shuts down only its sending side: the server sees
    // the end after them, while its reply can still travel back.
    ASSERT_EQ(::send(client, "{\"op\":\"status\"}\n", 16, 0), 16);
    ::shutdown(client, SHUT_WR);

    std::string received;
    // Smaller than the message on purpose: 16 bytes take at least four reads, and then a read of 0
    // marks the end.
    char buffer[4];
    for (;;) {
        auto got = (*connection)->read(buffer);
        ASSERT_TRUE(got);
        if (*got == 0) {
            break;
        }
        received.append(buffer, *got);
    }
    EXPECT_EQ(received, "{\"op\":\"status\"}\n");
    ASSERT_TRUE((*connection)->writeAll("{\"ok\":true}\n"));
    // Zeroed, so the 12 bytes received are followed by a terminator for the string comparison.
    char reply[32] = {};
    EXPECT_EQ(::recv(client, reply, sizeof reply, 0), 12);
    EXPECT_STREQ(reply, "{\"ok\":true}\n");
    ::close(client);
}

TEST_F(PipeListenerTest, ReadWithinGivesUpOnASilentClientAndReadsOneThatSpeaks) {
    auto& listener = listen();
    ASSERT_TRUE(listener);
    const int client = connectTo(path);
    ASSERT_GE(client, 0);
    auto connection = listener->accept();
    ASSERT_TRUE(connection);
    char buffer[8];
    // Running out of time fails this call only; the connection must stay usable for the read that
    // follows.
    EXPECT_FALSE((*connection)->readWithin(buffer, std::chrono::milliseconds(50)));
    ASSERT_EQ(::send(client, "ab", 2, 0), 2);
    const auto got = (*connection)->readWithin(buffer, std::chrono::seconds(10));
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(std::string(buffer, *got), "ab");
    ::close(client);
}

class CancelTest : public PipeListenerTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, EndsTheCallUnderWayAndFailsEveryLaterOne) {
    auto& listener = listen();
    ASSERT_TRUE(listener);
    const int client = connectTo(path);
    ASSERT_GE(client, 0);
    auto served = listener->accept();
    ASSERT_TRUE(served);
    PipeConnection& connection = **served;
    ASSERT_EQ(::send(client, "{\"op\":", 6, 0), 6);
    char buffer[64];
    // Takes the first half of the line off the socket, so that a read started afterwards really
    // waits.
    ASSERT_TRUE(connection.read(buffer));

    // With no call under way, unread bytes are left on the socket instead, and reads after the
    // cancel must fail rather than return them.
    if (GetParam().blocked == Blocked::NotYet) {
        ASSERT_EQ(::send(client, "1}\n", 3, 0), 3);
    }
    // A socket's buffers hold a few megabytes at most.
    expectTheCancelEndsEveryCall(
        connection, startBlockedCall(connection, GetParam().blocked, buffer, 16 * 1024 * 1024),
        buffer, 10s);
    ::close(client);
}

INSTANTIATE_TEST_SUITE_P(Calls, CancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Sets the soft limit of open files for the test's span and restores the old limits after.
class OpenFileLimit {
public:
    OpenFileLimit() { ::getrlimit(RLIMIT_NOFILE, &saved_); }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

    // Changes the soft limit alone. The hard limit stays, so the soft one can be raised again
    // later.
    static bool setSoft(rlim_t soft) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = soft;
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    static rlimit current() {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        return limit;
    }
    const rlimit& saved() const { return saved_; }

private:
    rlimit saved_{};
};

TEST_F(PipeListenerTest, ListeningRaisesTheOpenFileLimitToTheHardLimit) {
    // Taken before listening, because listenPipe() changes the limit of the whole process and
    // later tests should not inherit that.
    const OpenFileLimit restore;
    if (restore.saved().rlim_max <= 256) {
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    }
    ASSERT_TRUE(OpenFileLimit::setSoft(256));
    ASSERT_TRUE(listen());
    EXPECT_EQ(OpenFileLimit::current().rlim_cur, restore.saved().rlim_max);
}

TEST_F(PipeListenerTest, OutOfDescriptorsTheClientWaitsQueuedUntilOneIsFree) {
    auto& listener = listen();
    ASSERT_TRUE(listener);
    // Taken after listen(), so the saved soft limit is the one listening left behind; it is put
    // back further down to let accept() succeed.
    const OpenFileLimit restore;
    // The client needs a descriptor of its own, so it connects before the limit drops and then
    // sits in the listener's queue.
    const int client = connectTo(path);
    ASSERT_GE(client, 0);
    // The lowest free descriptor becomes the limit: the next one accept() needs is refused.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    ::close(probe);
    // The limit is one above the highest number allowed. If the probe got 9, then 0 to 8 are taken
    // and a limit of 9 leaves none free.
    ASSERT_TRUE(OpenFileLimit::setSoft(static_cast<rlim_t>(probe)));

    const auto refused = listener->accept();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "Too many open files");

    ASSERT_TRUE(OpenFileLimit::setSoft(restore.saved().rlim_cur));
    auto connection = listener->accept();
    ASSERT_TRUE(connection) << "the client was kept in the queue";
    ASSERT_EQ(::send(client, "x", 1, 0), 1);
    char byte = 0;
    auto got = (*connection)->read(std::span(&byte, 1));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 1u);
    ::close(client);
}

struct BadNameCase {
    const char* name;
    std::string path;
    std::string user;
    std::string text;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const BadNameCase& row, std::ostream* out) {
    *out << row.name;
}

// These names are refused before a socket is given to anyone, so the cases need neither the
// fixture nor root.
class BadNameTest : public ::testing::TestWithParam<BadNameCase> {};

TEST_P(BadNameTest, IsRefusedWithAClearText) {
    const auto& param = GetParam();
    const auto listener = listenPipe(param.path, param.user);
    ASSERT_FALSE(listener);
    EXPECT_EQ(listener.error().text, param.text);
}

// The first path has 5 + 120 = 125 characters, more than the 108 bytes Linux has for a socket
// path. The expected texts are the system's, except for the user id, which is quoted back.
INSTANTIATE_TEST_SUITE_P(
    Names, BadNameTest,
    ::testing::Values(BadNameCase{"PathTooLong", "/tmp/" + std::string(120, 'x'), "0",
                                  "File name too long"},
                      BadNameCase{"MissingFolder", "/nonexistent-zemora/zemora.sock", "0",
                                  "No such file or directory"},
                      BadNameCase{"UserNotANumber", "/tmp/zemora-unused.sock", "S-1-5-18",
                                  "invalid user id \"S-1-5-18\""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::platform
