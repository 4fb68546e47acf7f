// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "acl_entries_win32.h"
#include "pipe_cancel_cases.h"
#include "platform/pipe_listener.h"
#include "platform/security.h"

namespace zemora::platform {
namespace {

using namespace std::chrono_literals;
using test::AclEntry;

// Generous: Wine schedules threads slowly; nothing here waits this out when it works.
constexpr auto kPatience = 20s;

std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // pipe names and SIDs are ASCII
}

// A pipe name of this test's own, so that tests never meet each other's listeners.
std::string uniquePipeName() {
    // The process id keeps test processes running side by side apart, and the counter separates
    // names within one: the endings run "-0", "-1" and so on.
    static std::atomic<unsigned> counter{0};
    return R"(\\.\pipe\zemora-platform-test-)" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Owns one client end of a pipe together with the error of the attempt to open it. Copying is
// deleted, so a handle has one owner and is closed once.
struct ClientHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    ClientHandle() = default;
    ClientHandle(const ClientHandle&) = delete;
    ClientHandle& operator=(const ClientHandle&) = delete;
    ClientHandle(ClientHandle&& other) noexcept
        : handle(std::exchange(other.handle, INVALID_HANDLE_VALUE)), error(other.error) {}
    // Closes the handle it already has before taking the other, which is left invalid. The retry
    // loops rely on this when they assign one attempt over the last.
    ClientHandle& operator=(ClientHandle&& other) noexcept {
        close();
        handle = std::exchange(other.handle, INVALID_HANDLE_VALUE);
        error = other.error;
        return *this;
    }
    ~ClientHandle() { close(); }
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
    void close() {
        if (valid()) {
            CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
        }
    }
};

// One attempt, no waiting: a pipe without a free instance answers ERROR_PIPE_BUSY.
ClientHandle openClient(const std::string& name) {
    ClientHandle client;
    client.handle = CreateFileW(widen(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // The error is read directly after the open, before another system call can replace it, and
    // stays in the object after the handle is closed.
    client.error = client.valid() ? ERROR_SUCCESS : GetLastError();
    return client;
}

bool clientWrite(const ClientHandle& client, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(client.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

// Reads until a line feed arrives or the server closes; what came.
std::string clientReadLine(const ClientHandle& client) {
    // Reading one byte at a time leaves whatever follows the line feed in the pipe for the next
    // call. A result without a line feed means the server closed first or the read failed.
    std::string text;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(client.handle, &c, 1, &got, nullptr) && got == 1) {
        text.push_back(c);
        if (c == '\n') {
            break;
        }
    }
    return text;
}

// Turns a failed read into text, so that a comparison shows the reason. The client's end gives an
// empty string instead.
std::string serverRead(PipeConnection& connection) {
    char buffer[256];
    auto got = connection.read(buffer);
    if (!got) {
        return "error: " + got.error().text;
    }
    return std::string(buffer, *got);
}

class PipeListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto sid = currentUserSID();
        ASSERT_TRUE(sid) << sid.error().text;
        // The listener allows the account running the test, so clients opened by this process are
        // let in.
        sid_ = *sid;
        auto listener = listenPipe(name_, sid_);
        ASSERT_TRUE(listener) << listener.error().text;
        listener_ = std::move(*listener);
    }

    // accept() on a thread of its own, so that the test can connect meanwhile.
    std::future<Result<std::unique_ptr<PipeConnection>>> acceptLater() {
        // The future waits for its thread when destroyed, so a test must let accept() finish, by a
        // client or by close(), before it drops the future.
        return std::async(std::launch::async, [this] { return listener_->accept(); });
    }

    std::unique_ptr<PipeConnection> acceptClient(ClientHandle& client) {
        auto accepted = acceptLater();
        client = openClient(name_);
        EXPECT_TRUE(client.valid()) << "client could not open the pipe: " << client.error;
        // On a timeout the listener is closed so that the waiting accept() returns; otherwise
        // destroying the future would block the test for good.
        if (accepted.wait_for(kPatience) != std::future_status::ready) {
            ADD_FAILURE() << "accept() did not return for a connected client";
            listener_->close();
            return nullptr;
        }
        auto connection = accepted.get();
        // The streamed part is evaluated only when the check fails, so error() is not asked for on
        // a success.
        EXPECT_TRUE(connection) << connection.error().text;
        return connection ? std::move(*connection) : nullptr;
    }

    std::string name_ = uniquePipeName();
    std::string sid_;
    std::unique_ptr<PipeListener> listener_;
};

TEST_F(PipeListenerTest, DescriptorGrantsOnlySystemAdministratorsAndTheUser) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);

    test::ReadBack security;
    // The descriptor is read through the client's handle: GENERIC_READ on a pipe includes the
    // right to read it.
    test::readSecurity(client.handle, SE_KERNEL_OBJECT, security);
    ASSERT_EQ(security.status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(security.daclProtected()) << "entries from above must not be inherited";
    // The order counts, as the lists are compared entry by entry. S-1-5-18 is the local system
    // account and S-1-5-32-544 the Administrators group. The user gets reading and writing but not
    // full access, so it may not change the descriptor or the owner.
    const std::vector<AclEntry> expected{
        {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, "S-1-5-18"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, "S-1-5-32-544"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, sid_},
    };
    EXPECT_EQ(test::entriesOf(security.dacl), expected);
}

TEST_F(PipeListenerTest, IsAByteModePipeWithSixtyFourKiBBuffers) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);

    DWORD flags = 0;
    DWORD outSize = 0;
    DWORD inSize = 0;
    DWORD maxInstances = 0;
    ASSERT_TRUE(GetNamedPipeInfo(client.handle, &flags, &outSize, &inSize, &maxInstances));
    // Byte mode is the value 0 and cannot be tested as a flag, so the test checks that the message
    // flag is absent.
    EXPECT_EQ(flags & PIPE_TYPE_MESSAGE, 0u) << "byte mode";
    EXPECT_EQ(outSize, 65536u);
    EXPECT_EQ(inSize, 65536u);
    // Unlimited instances: Windows reports PIPE_UNLIMITED_INSTANCES (255), Wine ~0.
    EXPECT_GE(maxInstances, static_cast<DWORD>(PIPE_UNLIMITED_INSTANCES));
}

TEST_F(PipeListenerTest, ASecondServerForTheSameNameIsRefused) {
    auto second = listenPipe(name_, sid_);
    EXPECT_FALSE(second) << "the first instance must be created exclusively";
    if (!second) {
        EXPECT_FALSE(second.error().text.empty());
    }
    // Once the first server is gone, the name is free again.
    listener_.reset();
    // A pipe's name exists as long as one instance of it does, so this succeeds only if destroying
    // the listener closed all of them.
    auto third = listenPipe(name_, sid_);
    EXPECT_TRUE(third) << third.error().text;
}

TEST(PipeListenerForeignTest, ANameHeldByAnotherServerIsRefused) {
    const std::string name = uniquePipeName();
    // This pipe permits unlimited instances, so the system would not refuse another for lack of
    // room. The refusal has to come from the listener's demand to be the first.
    HANDLE foreign = CreateNamedPipeW(widen(name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(foreign, INVALID_HANDLE_VALUE);
    auto sid = currentUserSID();
    ASSERT_TRUE(sid);
    auto listener = listenPipe(name, *sid);
    EXPECT_FALSE(listener) << "a pipe another process serves must not be joined";
    CloseHandle(foreign);
}

// Opens the pipe from a thread that impersonates this process's token with the
// Administrators group made deny-only: the same account without its administrator rights.
// ERROR_SUCCESS when the open worked, the system's error otherwise.
DWORD openWithoutAdministrators(const std::string& name) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(),
                          TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_ASSIGN_PRIMARY,
                          &own)) {
        return GetLastError();
    }
    BYTE admins[SECURITY_MAX_SID_SIZE];
    // Goes in as the buffer's capacity and comes back as the length of the SID written.
    DWORD size = sizeof admins;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size);
    // A deny-only group still matches entries that deny but no longer those that allow. The pipe's
    // entry for Administrators therefore gives this token nothing.
    SID_AND_ATTRIBUTES denyOnly{admins, 0};
    HANDLE restricted = nullptr;
    const BOOL made =
        CreateRestrictedToken(own, 0, 1, &denyOnly, 0, nullptr, 0, nullptr, &restricted);
    CloseHandle(own);
    if (!made) {
        return GetLastError();
    }
    DWORD result = ERROR_SUCCESS;
    // Impersonation belongs to a thread, so a short-lived one keeps it away from the rest of the
    // test. Joining at once makes the captured references valid and the result ready to read.
    std::thread([&] {
        if (!ImpersonateLoggedOnUser(restricted)) {
            result = GetLastError();
            return;
        }
        auto client = openClient(name);
        // Copied out while the client still exists; the handle is then closed before the thread
        // returns to its own identity.
        result = client.error;
        client.close();
        RevertToSelf();
    }).join();
    CloseHandle(restricted);
    return result;
}

// Whether opening a pipe is checked against its DACL: a pipe that only SYSTEM may use must
// refuse this test. Wine 8.0 checks other objects but lets every client open a pipe.
bool systemChecksPipeAccess() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // "D:P" makes a protected list, and its one entry allows everything to SY, the local system
    // account. If the probe cannot be set up the answer is false, and the caller skips its test.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;SY)", SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::string name = uniquePipeName();
    HANDLE server = CreateNamedPipeW(widen(name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                     4096, 4096, 0, &attributes);
    // The conversion allocated the descriptor, which must be released with LocalFree(). The pipe
    // has its own security by now, whether or not creating it worked.
    LocalFree(descriptor);
    if (server == INVALID_HANDLE_VALUE) {
        return false;
    }
    const auto client = openClient(name);
    // The server end must outlive the attempt to open it, or the client would see a missing pipe
    // instead of a denial. The error is already stored in the client.
    CloseHandle(server);
    return client.error == ERROR_ACCESS_DENIED;
}

struct AccountCase {
    const char* name;
    bool ownSid;  // the listener allows this account; otherwise an unrelated one
    DWORD expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const AccountCase& row, std::ostream* out) {
    *out << row.name;
}

class PipeListenerAccountTest : public ::testing::TestWithParam<AccountCase> {};

TEST_P(PipeListenerAccountTest, OnlyTheAllowedUserOpensThePipeWithoutAdministratorRights) {
    if (!systemChecksPipeAccess()) {
        GTEST_SKIP() << "this system lets any client open a named pipe whatever its DACL "
                        "(Wine 8.0), or the test runs as SYSTEM";
    }
    auto sid = currentUserSID();
    ASSERT_TRUE(sid) << sid.error().text;
    // For the second case a made-up SID takes the user's place, so no entry in the pipe's list
    // matches the restricted token in a way that allows it.
    const std::string allowed = GetParam().ownSid ? *sid : "S-1-5-21-1-2-3-4000";
    const std::string name = uniquePipeName();
    auto listener = listenPipe(name, allowed);
    ASSERT_TRUE(listener) << listener.error().text;
    // No accept() runs here: the open alone shows the access check, since an instance waits from
    // listenPipe() on.
    EXPECT_EQ(openWithoutAdministrators(name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Accounts, PipeListenerAccountTest,
                         ::testing::Values(AccountCase{"TheAllowedUser", true, ERROR_SUCCESS},
                                           AccountCase{"AnotherUser", false, ERROR_ACCESS_DENIED}),
                         [](const auto& row) { return std::string(row.param.name); });

class PipeListenerBadUserTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PipeListenerBadUserTest, RefusesWhatIsNotAPlainSid) {
    const std::string name = uniquePipeName();
    auto listener = listenPipe(name, GetParam());
    EXPECT_FALSE(listener) << "allowed user " << GetParam();
    // A single attempt is enough, as the name is fresh and nobody else could have created the
    // pipe.
    const auto client = openClient(name);
    EXPECT_FALSE(client.valid()) << "no pipe may be created for it";
}

// "WD" is the descriptor language's short name for Everyone, not a SID. The third value starts
// like a SID but, placed in a descriptor string, would close the entry and add one for Everyone.
// The last two are SIDs that are broken or cut short.
INSTANTIATE_TEST_SUITE_P(Users, PipeListenerBadUserTest,
                         ::testing::Values("", "WD", "S-1-5-21-1-2-3-1001)(A;;GA;;;WD",
                                           "S-1-5-21-x", "S-"));

TEST_F(PipeListenerTest, SeveralClientsAreServedAtOnce) {
    // Each connection gets a thread that answers every line it reads with "echo: " + line.
    std::vector<std::jthread> handlers;
    std::jthread acceptLoop([&] {
        for (;;) {
            auto accepted = listener_->accept();
            if (!accepted) {
                return;
            }
            // The connection moves into its handler and is closed when the handler's thread
            // function is destroyed, so no one else has to keep it alive.
            handlers.emplace_back([connection = std::move(*accepted)] {
                for (;;) {
                    char buffer[256];
                    auto got = connection->read(buffer);
                    if (!got || *got == 0) {
                        return;
                    }
                    if (!connection->writeAll("echo: " + std::string(buffer, *got))) {
                        return;
                    }
                }
            });
        }
    });

    std::vector<ClientHandle> clients;
    for (int i = 0; i < 3; ++i) {
        ClientHandle client;
        // Between one client and the next instance the pipe can be busy or absent for a moment.
        // Those two errors are retried up to 200 times with waits of up to 100 ms; success or
        // another error ends the loop.
        for (int attempt = 0; attempt < 200; ++attempt) {
            client = openClient(name_);
            if (client.error != ERROR_PIPE_BUSY && client.error != ERROR_FILE_NOT_FOUND) {
                break;
            }
            WaitNamedPipeW(widen(name_).c_str(), 100);
        }
        ASSERT_TRUE(client.valid()) << "client " << i << ": " << client.error;
        clients.push_back(std::move(client));
    }
    // The first client stays silent, so its handler sits in read(); the others must still
    // be answered, the last one first.
    ASSERT_TRUE(clientWrite(clients[2], "two\n"));
    EXPECT_EQ(clientReadLine(clients[2]), "echo: two\n");
    ASSERT_TRUE(clientWrite(clients[1], "one\n"));
    EXPECT_EQ(clientReadLine(clients[1]), "echo: one\n");
    ASSERT_TRUE(clientWrite(clients[0], "zero\n"));
    EXPECT_EQ(clientReadLine(clients[0]), "echo: zero\n");

    // The order matters: closing makes accept() fail, the loop thread ends and is joined, and from
    // then on no handler is added. Dropping the clients afterwards ends the handlers' reads, so
    // their threads can be joined on return.
    listener_->close();
    acceptLoop.join();
    clients.clear();  // the handlers read the end of their streams and return
}

TEST_F(PipeListenerTest, TheNextInstanceWaitsBeforeAClientIsHandedOut) {
    ClientHandle first;
    auto connection = acceptClient(first);
    ASSERT_TRUE(connection);
    // No accept() runs now, yet a client arriving at this moment must find an instance.
    const auto second = openClient(name_);
    EXPECT_TRUE(second.valid()) << "the second client found no instance: " << second.error;
}

TEST_F(PipeListenerTest, CloseUnblocksAWaitingAccept) {
    auto accepted = acceptLater();
    // Being still unfinished after 100 ms shows that accept() is waiting, so that close() below
    // has something to unblock.
    ASSERT_EQ(accepted.wait_for(100ms), std::future_status::timeout)
        << "accept() returned without a client";
    listener_->close();
    ASSERT_EQ(accepted.wait_for(kPatience), std::future_status::ready) << "accept() still blocks";
    EXPECT_FALSE(accepted.get());
    EXPECT_FALSE(listener_->accept()) << "every later accept() fails too";
    const auto client = openClient(name_);
    EXPECT_FALSE(client.valid()) << "a closed listener must not take clients";
}

TEST_F(PipeListenerTest, CloseBeforeAcceptReleasesTheName) {
    // An instance has been waiting since listenPipe() though accept() never ran. close() has to
    // release that one too, or the name would stay taken.
    listener_->close();
    EXPECT_FALSE(listener_->accept());
    auto again = listenPipe(name_, sid_);
    EXPECT_TRUE(again) << "the name is still held: " << again.error().text;
}

TEST_F(PipeListenerTest, ReadGivesTheClientsBytesThenTheEnd) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(clientWrite(client, "abc"));
    EXPECT_EQ(serverRead(*connection), "abc");
    client.close();
    char buffer[16];
    const auto end = connection->read(buffer);
    // The system reports a client that left as a broken pipe error, yet the connection must give
    // it as a successful read of 0 bytes, which callers take as the end.
    ASSERT_TRUE(end) << end.error().text;
    EXPECT_EQ(*end, 0u);
}

TEST_F(PipeListenerTest, ReadWithinGivesUpOnASilentClientAndReadsOneThatSpeaks) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);
    char buffer[8];
    // The read given up here must not stay pending in the system, where it could swallow the "ab"
    // that the next call expects.
    EXPECT_FALSE(connection->readWithin(buffer, std::chrono::milliseconds(50)));
    ASSERT_TRUE(clientWrite(client, "ab"));
    const auto got = connection->readWithin(buffer, std::chrono::seconds(10));
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(std::string(buffer, *got), "ab");
}

TEST_F(PipeListenerTest, AReplyWrittenBeforeTheServerClosesStillArrives) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->writeAll("{\"ok\":true}\n"));
    // Destroys the server's end before the client has read anything. Disconnecting a pipe discards
    // unread bytes, so the connection must see to it that the reply is not lost.
    connection.reset();
    EXPECT_EQ(clientReadLine(client), "{\"ok\":true}\n");
}

TEST_F(PipeListenerTest, ALargeWriteArrivesWhole) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);
    // Several times the pipe's buffer: the write must wait for the reader, not fail.
    std::string big(300000, 'x');
    // The line feed at the very end lets clientReadLine() stop after exactly 300000 bytes, about
    // 4.6 times the 65536 byte buffer.
    big.back() = '\n';
    // The write needs its own thread: it cannot finish until this one reads, so calling it here
    // would block forever.
    auto writer = std::async(std::launch::async, [&] { return connection->writeAll(big); });
    EXPECT_EQ(clientReadLine(client), big);
    ASSERT_EQ(writer.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(writer.get());
}

class PipeCancelTest : public PipeListenerTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(PipeCancelTest, EndsTheCallUnderWayAndFailsEveryLaterOne) {
    ClientHandle client;
    auto connection = acceptClient(client);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(clientWrite(client, "{\"op\":"));
    // Empties the pipe of the first half line, so the calls that are meant to block find nothing
    // to read.
    EXPECT_EQ(serverRead(*connection), "{\"op\":");

    // In this row nothing is under way; the bytes stay unread, and the cancel has to win over
    // them.
    if (GetParam().blocked == Blocked::NotYet) {
        ASSERT_TRUE(clientWrite(client, "1}\n"));
    }
    char buffer[64];
    // The pipe's buffer holds far less than a megabyte.
    expectTheCancelEndsEveryCall(
        *connection, startBlockedCall(*connection, GetParam().blocked, buffer, 1024 * 1024), buffer,
        kPatience);
}

INSTANTIATE_TEST_SUITE_P(Calls, PipeCancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PipeListenerTest, AClientThatLeftBeforeAcceptDoesNotFailIt) {
    {
        // This client opens the instance that was waiting and closes it at the end of the block,
        // before the first accept() starts.
        auto gone = openClient(name_);
        ASSERT_TRUE(gone.valid()) << gone.error;
    }
    auto accepted = acceptLater();
    ClientHandle client;
    // The departed client may still occupy the only instance, so the open is repeated until
    // accept() has put up another, at most 200 times.
    for (int attempt = 0; attempt < 200 && !client.valid(); ++attempt) {
        client = openClient(name_);
        if (!client.valid()) {
            WaitNamedPipeW(widen(name_).c_str(), 100);
        }
    }
    ASSERT_TRUE(client.valid()) << client.error;
    ASSERT_TRUE(clientWrite(client, "here\n"));
    ASSERT_EQ(accepted.wait_for(kPatience), std::future_status::ready);
    auto connection = accepted.get();
    ASSERT_TRUE(connection) << "accept() failed for a client that left: "
                            << connection.error().text;
    // The system may still hand out the departed client's instance, which reads as ended;
    // the one that is waiting comes with the next accept().
    std::string got = serverRead(**connection);
    // An empty read marks the departed client's connection. The live client's line stays in its
    // own pipe until the second accept() returns it.
    if (got.empty()) {
        auto next = acceptLater();
        ASSERT_EQ(next.wait_for(kPatience), std::future_status::ready);
        auto second = next.get();
        ASSERT_TRUE(second) << second.error().text;
        got = serverRead(**second);
    }
    EXPECT_EQ(got, "here\n");
}

}  // namespace
}  // namespace zemora::platform
