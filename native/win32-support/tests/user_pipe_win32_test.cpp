/*
 * Checks the naming of a per-user pipe and the test of who serves it against real kernel objects,
 * with this process as both server and client. me() supplies the identity that names are built
 * from and servers are compared with, and connectToOwnPipe() opens the two ends on one thread. The
 * refusal cases keep the real server and change only the expected identity, or pass a handle that
 * has no pipe server behind it.
 */
#include "win32-support/user_pipe_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "win32-support/unique_handle_win32.h"

namespace zemora::win32 {
namespace {

// A pipe served by this test process, and a client connected to it.
struct ConnectedPipe {
    UniqueHandle server;
    UniqueHandle client;
};

ConnectedPipe connectToOwnPipe(const std::wstring& name) {
    ConnectedPipe pipe;
    // The client can connect as soon as this instance exists, so no ConnectNamedPipe call or
    // second thread is needed. With one instance allowed, a name still in use makes creation fail.
    pipe.server.reset(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 512, 512,
        0, nullptr));
    // Without a server the client stays empty, and the last error is still the one from creating
    // the pipe.
    if (pipe.server) {
        pipe.client.reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    }
    return pipe;
}

SessionUser me() {
    const auto user = currentSessionUser();
    // A non-fatal check, since ASSERT cannot be used in a function that returns a value; on
    // failure the caller goes on with an empty SID and session 0.
    EXPECT_TRUE(user) << "this process's token could not be read: " << GetLastError();
    return user.value_or(SessionUser{});
}

TEST(SessionUserPipeTest, TheCurrentUserIsAStringSidWithTheProcessSession) {
    const SessionUser user = me();
    EXPECT_TRUE(user.sid.starts_with(L"S-1-5-")) << std::string(user.sid.begin(), user.sid.end());
    DWORD session = 0;
    // Asks the system by process id, a different route from the token that currentSessionUser()
    // reads.
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(user.session, session);
}

TEST(SessionUserPipeTest, TheNameCarriesTheSessionAndTheSidAsOnePipeName) {
    const SessionUser user{L"S-1-5-21-1-2-3-1001", 2};
    const std::wstring name = sessionUserPipeName(L"zemora-vpn-app", user);
    EXPECT_EQ(name, LR"(\\.\pipe\zemora-vpn-app-2-S-1-5-21-1-2-3-1001)");
    EXPECT_NE(name, sessionUserPipeName(L"zemora-vpn-app", {L"S-1-5-21-1-2-3-1002", 2}));
    EXPECT_NE(name, sessionUserPipeName(L"zemora-vpn-app", {L"S-1-5-21-1-2-3-1001", 3}));
}

TEST(SessionUserPipeTest, APipeOfThatNameCanBeServedAndReached) {
    const SessionUser user = me();
    const auto pipe = connectToOwnPipe(sessionUserPipeName(L"zemora-pipe-test-name", user));
    ASSERT_TRUE(pipe.server) << GetLastError();
    EXPECT_TRUE(pipe.client) << GetLastError();
}

TEST(ServerRunsAsTest, AcceptsAServerOfThisUserInThisSession) {
    const SessionUser user = me();
    const auto pipe = connectToOwnPipe(sessionUserPipeName(L"zemora-pipe-test-same", user));
    // Covers the server end too, since the client is opened only once the server exists.
    ASSERT_TRUE(pipe.client) << GetLastError();
    EXPECT_TRUE(serverRunsAs(pipe.client.get(), user));
}

struct ForeignCase {
    const char* name;
    std::wstring sid;   // empty: this process's own
    int sessionOffset;  // added to this process's session
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ForeignCase& row, std::ostream* out) {
    *out << row.name;
}

class ServerRunsAsForeignTest : public ::testing::TestWithParam<ForeignCase> {};

// The real pipe's server (this process) checked against another user or another session than
// its own: the server's token is read and compared, so the check refuses it. (A server
// process of another account cannot be made here: Wine runs every process as one user.)
TEST_P(ServerRunsAsForeignTest, RefusesAServerThatIsNotTheExpectedUser) {
    const SessionUser user = me();
    // All rows share this name, so one row's handles must be closed before the next row creates
    // the pipe.
    const auto pipe = connectToOwnPipe(sessionUserPipeName(L"zemora-pipe-test-foreign", user));
    ASSERT_TRUE(pipe.client) << GetLastError();
    SessionUser expected = user;
    if (!GetParam().sid.empty()) {
        expected.sid = GetParam().sid;
    }
    // Each row changes one half of the identity: with offset 1, session 2 is expected as 3 while
    // the SID still matches, so only the session comparison can refuse.
    expected.session += static_cast<DWORD>(GetParam().sessionOffset);
    EXPECT_FALSE(serverRunsAs(pipe.client.get(), expected));
}

// The row names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Expected, ServerRunsAsForeignTest,
                         ::testing::Values(ForeignCase{"LocalSystem", L"S-1-5-18", 0},
                                           ForeignCase{
                                               "AnotherUser",
                                               L"S-1-5-21-1004336348-1177238915-682003330-1013", 0},
                                           ForeignCase{"AnotherSession", L"", 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ServerRunsAsTest, RefusesWhatItCannotTell) {
    const SessionUser user = me();
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"zemora-pipe-test-not-a-pipe";
    // A valid handle of the wrong kind, so the refusal comes from asking for the pipe's server;
    // the file vanishes when the handle closes.
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file) << GetLastError();
    EXPECT_FALSE(serverRunsAs(file.get(), user)) << "a file has no server";
    EXPECT_FALSE(serverRunsAs(INVALID_HANDLE_VALUE, user)) << "no handle at all";
}

}  // namespace
}  // namespace zemora::win32
