// What only the Linux host has: uids, file modes, symbolic links, signals and the socket
// file itself.

#include <grp.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "debug_host_fixture.h"

namespace zemora::test {
namespace {

// Compared with replies as text, so key order and spacing count, and an extra key such as "log"
// would fail the test.
const std::string kIdle = R"({"ok":true,"running":false})";
constexpr uid_t kInvokerUid = 4242;
constexpr uid_t kNobody = 65534;

struct FileIdentity {
    uid_t uid;
    mode_t mode;
    bool isLink;
};

FileIdentity identityOf(const std::filesystem::path& path) {
    struct stat st {};
    // lstat describes a symbolic link itself, where stat would describe its target.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits and keeps the permissions: 0100600 becomes 0600.
    return {st.st_uid, st.st_mode & 07777, S_ISLNK(st.st_mode)};
}

class PosixHostTest : public DebugHostTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            // A skip in SetUp also keeps the test body from running.
            GTEST_SKIP() << "the debug host runs as root";
        }
        // Other uids may pass through the test's folder; the files' own modes guard them.
        std::filesystem::permissions(dir(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    }
};

TEST_F(PosixHostTest, ConfigAndStateDirectoryAreRootsAlone) {
    startHost();
    // The start request is what brings config.json into being, so it must come before the checks.
    startTunnel("{}");
    const auto state = identityOf(stateDir());
    EXPECT_EQ(state.uid, 0u);
    EXPECT_EQ(state.mode, 0700u);
    const auto config = identityOf(stateDir() / "config.json");
    EXPECT_EQ(config.uid, 0u);
    EXPECT_EQ(config.mode, 0600u);
}

TEST_F(PosixHostTest, AStateDirectoryThatIsASymbolicLinkIsRefused) {
    const auto elsewhere = dir() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(stateDir().parent_path());
    // The link has to be in place before the first start request makes the host use its state
    // directory.
    std::filesystem::create_directory_symlink(elsewhere, stateDir());
    startHost();

    const auto reply = askJson(R"({"op":"start","config":{}})");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"],
              "securing " + stateDir().string() + ": the state directory is a symbolic link");
    // The refusal must come before the config is written, or it would land in the link's target.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "config.json"));
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
}

TEST_F(PosixHostTest, AMissingTunnelProgramIsReportedWithTheSystemText) {
    // Installing first makes startHost() skip its own install, which would add the tunnel program.
    install(false);
    startHost();
    const auto reply = askJson(R"({"op":"start","config":{}})");
    EXPECT_EQ(reply["error"], "sing-box not found beside the service: No such file or directory");
}

TEST_F(PosixHostTest, ASecondHostFailsWithTheSystemText) {
    startHost();
    // The second process gets the same test folder in its environment, and so the same channel.
    auto second = spawnService({"debug"});
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_EQ(second.stderrLine(), "serve: listening on " + channel() + ": Address already in use");
}

TEST_F(PosixHostTest, ASocketLeftByAKilledHostIsReplaced) {
    startHost();
    host().kill();
    // Waiting for the exit makes sure that the old process is gone before the socket file is
    // checked and a new host is started.
    ASSERT_TRUE(host().waitExit());
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(channel())))
        << "a killed host leaves its socket file";

    startHost();
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
}

TEST_F(PosixHostTest, AnUnelevatedDebugRunExplainsAndCreatesNoSocket) {
    install();
    // Sets the folder to 0755, so that the unprivileged user can reach and run the program in it.
    std::filesystem::permissions(
        binDir(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
    auto environment = hostEnvironmentIn(dir());
    // setpriv drops the identity and then executes the service in its own place, so the exit
    // status and both streams read below are the service's.
    auto unelevated = HostProcess::start(
        "/usr/bin/setpriv",
        {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
         "--clear-groups", (binDir() / serviceProgramName()).string(), "debug"},
        environment);
    ASSERT_TRUE(unelevated) << unelevated.error();
    EXPECT_EQ(unelevated->waitExit(), 1);
    EXPECT_EQ(unelevated->stderrLine(), "debug mode needs an elevated shell:");
    EXPECT_EQ(unelevated->stderrLine(),
              "  the tunnel cannot create its adapter unelevated, and the state");
    EXPECT_EQ(unelevated->stderrLine(),
              "  directory is readable only by SYSTEM and Administrators.");
    EXPECT_EQ(unelevated->stderrLine(), std::nullopt);
    EXPECT_EQ(unelevated->stdoutLine(), std::nullopt);
    // symlink_status looks at the name itself without following a link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(channel())));
}

TEST_F(PosixHostTest, TheSocketFileBelongsToTheSudoInvoker) {
    // The host runs as root, and SUDO_UID tells it which user the socket file is for.
    startHost({{"SUDO_UID", std::to_string(kInvokerUid)}});
    const auto socket = identityOf(channel());
    EXPECT_EQ(socket.uid, kInvokerUid);
    EXPECT_EQ(socket.mode, 0600u);
}

// What a peer of another identity saw, told through its exit status.
enum PeerOutcome { kReplied = 0, kClosedWithoutReply = 1, kCouldNotConnect = 2, kFailed = 3 };

// Asks for the status from a forked process with effective uid and gid uid. With
// passFileMode it keeps root's file-system view (setfsuid), so only the host's own check
// of the peer's uid stands between it and the service.
int statusAs(const std::string& channel, uid_t uid, bool passFileMode) {
    const pid_t pid = ::fork();
    // The child leaves only through _exit, so it runs none of the test program's exit handlers or
    // the fixture's destructors.
    if (pid == 0) {
        // The user id changes last, because without root's effective uid the process could no
        // longer change its groups.
        if (uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setegid(uid) != 0 || ::seteuid(uid) != 0)) {
            ::_exit(kFailed);
        }
        // seteuid moved the file-system uid along with the effective one. The real uid is still
        // root's, which permits setting it back, and the socket file's mode then no longer stops
        // the connect.
        if (passFileMode) {
            ::setfsuid(0);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and its last byte is left alone, so the path stays terminated.
        std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(kCouldNotConnect);
        }
        // The line feed ends the request; the array's terminating zero is left out of the send.
        const char request[] = "{\"op\":\"status\"}\n";
        // Without MSG_NOSIGNAL, a host that had already closed the connection would end the child
        // by SIGPIPE, and the result would be kFailed instead of kClosedWithoutReply.
        if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0) {
            ::_exit(errno == EPIPE || errno == ECONNRESET ? kClosedWithoutReply : kFailed);
        }
        char reply[64];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        // On Linux, closing a Unix socket with unread data in it shows as a reset at the other
        // end, so a reset counts as closed just as an end of stream does.
        const bool closed = got == 0 || (got < 0 && errno == ECONNRESET);
        ::_exit(got > 0 ? kReplied : closed ? kClosedWithoutReply : kFailed);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and counts as kFailed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
}

// One peer identity and what it should meet; name also becomes the test's suffix, so it holds only
// letters.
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

class PeerTest : public PosixHostTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerTest, OnlyRootAndTheInvokingUserAreServed) {
    startHost({{"SUDO_UID", std::to_string(kInvokerUid)}});
    const auto& param = GetParam();
    // The peer's exit status is its PeerOutcome, so the two compare directly.
    EXPECT_EQ(statusAs(channel(), param.uid, param.passFileMode), param.outcome);
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle) << "the host goes on serving";
}

// The last two rows use the same uid and differ only in passFileMode. With it the connect succeeds
// and the host closes without a reply (1); without it the 0600 socket file already refuses the
// connect (2). Root gets past that mode by privilege, and the invoking user by owning the file.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerTest,
    ::testing::Values(PeerCase{"Root", 0, false, kReplied},
                      PeerCase{"InvokingUser", kInvokerUid, false, kReplied},
                      PeerCase{"OtherUserPastTheFileMode", kNobody, true, kClosedWithoutReply},
                      PeerCase{"OtherUserStoppedByTheFileMode", kNobody, false, kCouldNotConnect}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::test
