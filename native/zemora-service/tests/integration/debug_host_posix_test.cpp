// What only the Linux host has: uids, file modes, symbolic links, signals and the socket
// file itself.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "debug_host_fixture.h"

namespace zemora::test {
namespace {

// The whole reply while no tunnel runs. It is compared as text, so key order matters and an added
// pid or log field would fail the comparison.
const std::string kIdle = R"({"ok":true,"running":false})";
// Needs no account, since chown and seteuid take bare numbers. The expected complaints below spell
// out 4242, so both must change together.
constexpr uid_t kInvokerUid = 4242;
// Must differ from root and from kInvokerUid, because PeerTest uses it as the uid the host has to
// turn away.
constexpr uid_t kNobody = 65534;

struct FileIdentity {
    uid_t uid;
    mode_t mode;
    bool isLink;
};

// lstat describes a symbolic link itself, not its target. The mask 07777 keeps the permission,
// setuid, setgid and sticky bits and drops the file type. When lstat fails the test is marked as
// failed and zeros come back, which read as root with mode 0.
FileIdentity identityOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_mode & 07777, S_ISLNK(st.st_mode)};
}

class PosixHostTest : public DebugHostTest {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the bodies may rely on being root.
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the debug host runs as root";
        }
        // Other uids may pass through the test's folder; the files' own modes guard them.
        std::filesystem::permissions(dir(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    }
};

// The account the host runs the tunnel program as: the package's user, or nobody.
struct Account {
    uid_t uid;
    gid_t gid;
};
Account tunnelAccountHere() {
    // The first name found wins, so the expected ids follow the machine. With neither present the
    // test is already marked as failed, and the zeros only fill the return value.
    for (const char* name : {"zemora-tunnel", "nobody"}) {
        if (const passwd* entry = ::getpwnam(name)) {
            return {entry->pw_uid, entry->pw_gid};
        }
    }
    ADD_FAILURE() << "neither zemora-tunnel nor nobody exists";
    return {0, 0};
}

TEST_F(PosixHostTest, TheTunnelMayReadItsConfigAndWriteOnlyItsOwnFolder) {
    startHost();
    startTunnel("{}");
    const auto account = tunnelAccountHere();
    struct stat st {};
    ASSERT_EQ(::stat(stateDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, account.gid) << "the tunnel's group may pass through";
    // The group's search bit lets the tunnel open config.json by name; with 0700 here, the group's
    // read right on that file would be of no use.
    EXPECT_EQ(st.st_mode & 07777, 0710u) << "but not list or change it";
    ASSERT_EQ(::stat((stateDir() / "config.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, account.gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "readable by the tunnel, changed by root alone";
    ASSERT_EQ(::stat((stateDir() / "tunnel").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, account.uid) << "the tunnel's working folder is its own";
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(PosixHostTest, TheTunnelRunsAsItsOwnUserWithOnlyTheNetworkCapabilities) {
    startHost();
    startTunnel("{}");
    const auto account = tunnelAccountHere();
    // CAP_NET_BIND_SERVICE (10), CAP_NET_ADMIN (12) and CAP_NET_RAW (13), and nothing else.
    const std::string network = "0000000000003400";
    // Bits 10, 12 and 13 are 0x400 + 0x1000 + 0x2000 = 0x3400, padded to sixteen digits. The line
    // also pins the supplementary groups to the account's own gid, so a group kept from root would
    // show up here.
    const std::string expected = "fake-tunnel: runs as uid " + std::to_string(account.uid) +
                                 " gid " + std::to_string(account.gid) + " groups " +
                                 std::to_string(account.gid) + ", capabilities effective " +
                                 network + " permitted " + network + " bounding " + network +
                                 " ambient " + network + ", no_new_privs 1";
    const auto status = statusWhen([&](const nlohmann::json& reply) {
        return logHas(reply, "fake-tunnel: running until killed") &&
               logHas(reply, "fake-tunnel: started");
    });
    EXPECT_TRUE(logHas(status, expected)) << status.dump(1) << "\nexpected: " << expected;
    EXPECT_EQ(status.value("running", false), true) << status;
}

// Before the program runs, it and every folder above it must be root's alone.
struct UnsafeProgramCase {
    const char* name;
    // Spoils one thing about the installed program or its folders. It returns void because
    // ASSERT_EQ needs that; a failed assertion leaves only this function, not the test that called
    // it.
    void (*arrange)(const std::filesystem::path& bin);
    // The complaint about what was found, after the refused program's path.
    std::string (*complaint)(const std::filesystem::path& bin);
};

class UnsafeProgramTest : public PosixHostTest,
                          public ::testing::WithParamInterface<UnsafeProgramCase> {};

TEST_P(UnsafeProgramTest, IsNeverRun) {
    // The program has to be in place before arrange can alter it, and the host starts only
    // afterwards, so it meets the altered state from its first request on.
    install();
    GetParam().arrange(binDir());
    startHost();
    const auto program = binDir() / "sing-box";
    const auto reply = askJson(R"({"op":"start","config":{}})");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply.value("error", ""),
              "refusing to run " + program.string() + ": " + GetParam().complaint(binDir()));
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
    // No config file shows that the program is checked before the config is written.
    EXPECT_FALSE(std::filesystem::exists(stateDir() / "config.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, UnsafeProgramTest,
    ::testing::Values(
        UnsafeProgramCase{"OwnedByAUser",
                          [](const std::filesystem::path& bin) {
                              // Only the file changes hands here; the folders stay as they were,
                              // so the complaint names the program itself.
                              ASSERT_EQ(
                                  ::chown((bin / "sing-box").c_str(), kInvokerUid, kInvokerUid), 0);
                          },
                          [](const std::filesystem::path& bin) {
                              return (bin / "sing-box").string() + " belongs to uid 4242, not root";
                          }},
        UnsafeProgramCase{
            "InAFolderEveryoneMayWrite",
            [](const std::filesystem::path& bin) { ASSERT_EQ(::chmod(bin.c_str(), 0777), 0); },
            [](const std::filesystem::path& bin) {
                return bin.string() + " can be changed by others than root";
            }},
        UnsafeProgramCase{"InAFolderOfAUser",
                          [](const std::filesystem::path& bin) {
                              // bin itself stays root's and the changed parent is dir(). The
                              // complaint therefore shows that the check climbs past the program's
                              // own folder.
                              ASSERT_EQ(
                                  ::chown(bin.parent_path().c_str(), kInvokerUid, kInvokerUid), 0);
                          },
                          [](const std::filesystem::path& bin) {
                              return bin.parent_path().string() + " belongs to uid 4242, not root";
                          }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PosixHostTest, AStateRootOfAUserIsRefused) {
    const auto root = stateDir().parent_path();
    std::filesystem::create_directories(root);
    // The root exists before the host starts and belongs to a user, so creating the directory
    // succeeds and it is the later parent check that refuses it, with its own text after the
    // prefix.
    ASSERT_EQ(::chown(root.c_str(), kInvokerUid, kInvokerUid), 0);
    startHost();
    const auto reply = askJson(R"({"op":"start","config":{}})");
    EXPECT_EQ(reply.value("error", ""), "refusing the state directory " + stateDir().string() +
                                            ": " + root.string() +
                                            " belongs to uid 4242, not root");
    EXPECT_FALSE(std::filesystem::exists(stateDir() / "config.json"));
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
}

// What an ordinary user could plant in the state directory before it was locked down (it may
// have been theirs), and a descriptor they kept open in it: none of it reaches the tunnel.
TEST_F(PosixHostTest, PlantedEntriesAndAHeldDescriptorDoNotReachTheTunnel) {
    std::filesystem::create_directories(stateDir());
    ASSERT_EQ(::chmod(stateDir().c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo((stateDir() / "config.json").c_str(), 0666), 0);
    // Opening a FIFO for writing normally blocks until a reader comes, so a service that simply
    // opened these names could hang instead of failing.
    ASSERT_EQ(::mkfifo((stateDir() / "service.log").c_str(), 0666), 0);
    { std::ofstream(stateDir() / "planted") << "{}"; }
    // A descriptor stays tied to the file, not to its name: after the rename below it writes into
    // whatever was planted as config.json, regardless of later changes to modes or owners.
    const int held = ::open((stateDir() / "planted").c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::rename((stateDir() / "planted").c_str(), (stateDir() / "config.json").c_str()), 0)
        << "the held file takes the FIFO's name";
    ASSERT_EQ(::mkfifo((stateDir() / "other").c_str(), 0666), 0);
    startHost();

    const std::string config = R"({"fake":{"line":"checked"}})";
    startTunnel(config);
    const std::string evil = R"({"fake":{"line":"never checked"},"experimental":{}})";
    // The write succeeds, because the old file lives on behind the descriptor. The text is longer
    // than config and starts at offset 0, so if the service had reused that file, the comparison
    // below would read this text instead.
    ASSERT_EQ(::pwrite(held, evil.data(), evil.size(), 0), static_cast<ssize_t>(evil.size()));
    ::close(held);

    EXPECT_EQ(readFileBytes(stateDir() / "config.json"), config);
    // symlink_status looks at the entry itself, so even a link that leads nowhere would count as
    // left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stateDir() / "other")))
        << "a FIFO left in the state directory";
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(stateDir() / "service.log")));
    const auto status = statusWhen(
        [](const nlohmann::json& reply) { return logHas(reply, "fake-tunnel: started"); });
    EXPECT_TRUE(logHas(status, "fake-tunnel: config " + (stateDir() / "config.json").string()))
        << status;
}

TEST_F(PosixHostTest, AStateDirectoryThatIsASymbolicLinkIsRefused) {
    const auto elsewhere = dir() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(stateDir().parent_path());
    // The target is an ordinary directory, so the link alone is the reason for the refusal. The
    // error has no "creating" or "refusing" prefix because StateDir::make() passes on errors from
    // lockDown and the later steps unchanged.
    std::filesystem::create_directory_symlink(elsewhere, stateDir());
    startHost();

    const auto reply = askJson(R"({"op":"start","config":{}})");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"],
              "securing " + stateDir().string() + ": the state directory is a symbolic link");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "config.json"));
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
}

TEST_F(PosixHostTest, AMissingTunnelProgramIsReportedWithTheSystemText) {
    install(false);
    startHost();
    const auto reply = askJson(R"({"op":"start","config":{}})");
    // The full Linux text for ENOENT is compared here; the test shared by all platforms checks
    // only the part before it.
    EXPECT_EQ(reply["error"], "sing-box not found beside the service: No such file or directory");
}

TEST_F(PosixHostTest, ASecondHostFailsWithTheSystemText) {
    startHost();
    auto second = spawnService({"debug"});
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_EQ(second.stderrLine(), "serve: listening on " + channel() + ": Address already in use");
}

TEST_F(PosixHostTest, ASocketLeftByAKilledHostIsReplaced) {
    startHost();
    host().kill();
    ASSERT_TRUE(host().waitExit());
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(channel())))
        << "a killed host leaves its socket file";

    // Binding to an existing socket path fails even when nobody listens on it, so this start works
    // only if the leftover is removed first. The test above is the counterpart: a live host's
    // socket must not be taken over.
    startHost();
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle);
}

TEST_F(PosixHostTest, AnUnelevatedDebugRunExplainsAndCreatesNoSocket) {
    install();
    // Others need read and execute on bin to start the service as uid 65534; SetUp already lets
    // them pass through the folder above.
    std::filesystem::permissions(
        binDir(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
    auto environment = hostEnvironmentIn(dir());
    // setpriv changes the ids and then runs the service in its own place, so the exit status and
    // output are the service's. Clearing the groups drops those inherited from root.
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
    // No further line on either stream: the explanation is the whole output.
    EXPECT_EQ(unelevated->stderrLine(), std::nullopt);
    EXPECT_EQ(unelevated->stdoutLine(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(channel())));
}

TEST_F(PosixHostTest, TheSocketFileBelongsToTheSudoInvoker) {
    startHost({{"SUDO_UID", std::to_string(kInvokerUid)}});
    const auto socket = identityOf(channel());
    // The host runs as root, so the owner can only come from SUDO_UID. With mode 0600 the file
    // then admits that user and root.
    EXPECT_EQ(socket.uid, kInvokerUid);
    EXPECT_EQ(socket.mode, 0600u);
}

// What a peer of another identity saw, told through its exit status.
enum PeerOutcome { kReplied = 0, kClosedWithoutReply = 1, kCouldNotConnect = 2, kFailed = 3 };

// Asks for the status from a forked process with effective uid and gid uid. With
// passFileMode it keeps root's file-system view (setfsuid), so only the host's own check
// of the peer's uid stands between it and the service.
int statusAs(const std::string& channel, uid_t uid, bool passFileMode) {
    // Identity changes stay in the child, which leaves through _exit so that the test program's
    // exit handlers and buffered output do not run twice.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and gid go first: once the effective uid is no longer 0, the process may not
        // change them.
        if (uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setegid(uid) != 0 || ::seteuid(uid) != 0)) {
            ::_exit(kFailed);
        }
        // Has to follow seteuid, which moves the file-system uid along with the effective one. It
        // is allowed because the real uid is still 0, and the effective uid the peer check sees
        // stays as set.
        if (passFileMode) {
            ::setfsuid(0);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most one byte less than the zeroed array holds keeps the terminating null.
        std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(kCouldNotConnect);
        }
        const char request[] = "{\"op\":\"status\"}\n";
        // The size leaves out the terminating null, so the line feed ends the request. Without
        // MSG_NOSIGNAL a host that has already hung up would kill the child with SIGPIPE, and the
        // result would read as kFailed.
        if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0) {
            ::_exit(errno == EPIPE || errno == ECONNRESET ? kClosedWithoutReply : kFailed);
        }
        char reply[64];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        // A refusal shows up in two ways: as end of stream (0), or as ECONNRESET when the host
        // closed with the request still unread. Any received byte counts as a reply; its text is
        // not checked.
        const bool closed = got == 0 || (got < 0 && errno == ECONNRESET);
        ::_exit(got > 0 ? kReplied : closed ? kClosedWithoutReply : kFailed);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and counts as kFailed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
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

class PeerTest : public PosixHostTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerTest, OnlyRootAndTheInvokingUserAreServed) {
    startHost({{"SUDO_UID", std::to_string(kInvokerUid)}});
    const auto& param = GetParam();
    // Run after the host's "listening on" line, so a failed connection means that access was
    // denied, not that the socket was missing.
    EXPECT_EQ(statusAs(channel(), param.uid, param.passFileMode), param.outcome);
    EXPECT_EQ(ask(R"({"op":"status"})"), kIdle) << "the host goes on serving";
}

// The two kNobody rows separate the guards: with root's file access the connection succeeds and
// the host's uid check closes it, while without it the socket's mode 0600 already stops the
// connect.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerTest,
    ::testing::Values(PeerCase{"Root", 0, false, kReplied},
                      PeerCase{"InvokingUser", kInvokerUid, false, kReplied},
                      PeerCase{"OtherUserPastTheFileMode", kNobody, true, kClosedWithoutReply},
                      PeerCase{"OtherUserStoppedByTheFileMode", kNobody, false, kCouldNotConnect}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::test
