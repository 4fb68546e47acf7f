// What only the Linux client has: socket files, the socket name from the environment, and a
// peer of another uid.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "pipe_failure.h"
#include "support/channel_listener.h"
#include "vpn/windows_pipe.h"

namespace zemora::test {
namespace {

const std::string kStatusRequest = R"({"op":"status"})";

// A socket file that nobody listens on, as a service that ended leaves it behind.
void leaveStaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
}

struct OpenCase {
    const char* name;
    // Makes the channel name to use inside a fresh folder.
    std::function<std::string(const std::string& folder)> prepare;
    std::string expected;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFailureTest, IsReportedWithItsCause) {
    ChannelName channel;
    const std::string name = GetParam().prepare(channel.folder());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    EXPECT_EQ(unavailableMessage([&] { rpcSync(name, kStatusRequest, currentAccount()); }),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, OpenFailureTest,
    ::testing::Values(
        OpenCase{"NoSocketFile", [](const std::string& folder) { return folder + "/none.sock"; },
                 kNotRunningText},
        OpenCase{"SocketFileWithoutListener",
                 [](const std::string& folder) {
                     leaveStaleSocket(folder + "/stale.sock");
                     return folder + "/stale.sock";
                 },
                 kNotRunningText},
        OpenCase{"EmptyName", [](const std::string&) { return std::string(); }, kNotRunningText},
        OpenCase{"FolderIsAFile",
                 [](const std::string& folder) {
                     std::ofstream(folder + "/file") << "not a folder";
                     return folder + "/file/service.sock";
                 },
                 unreachableText(ENOTDIR)},
        OpenCase{"NameTooLongForASocket",
                 [](const std::string& folder) { return folder + "/" + std::string(200, 'n'); },
                 unreachableText(ENAMETOOLONG)}),
    [](const auto& row) { return std::string(row.param.name); });

// The channel's name does not depend on the environment: overriding it is the app's
// configuration's business, read once at start.
TEST(DefaultNameTest, IsTheSystemSocketWhateverTheEnvironment) {
    ::setenv("ZEMORA_PIPE", "/tmp/dev/zemora.sock", 1);
    EXPECT_EQ(defaultServicePipeName(), "/run/zemora-vpn.sock");
    ::unsetenv("ZEMORA_PIPE");
}

// A server run by another uid in a child process. The child reports through its exit status
// whether the client sent it anything: 0 when it saw the connection end with no bytes.
class ForeignPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "a server of another uid needs root to switch to it";
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            GTEST_SKIP() << "no user \"nobody\" to run the server as";
        }
        uid_ = nobody->pw_uid;
        gid_ = nobody->pw_gid;
        // The other uid creates the socket inside the test's folder.
        ASSERT_EQ(::chmod(channel_.folder().c_str(), 0777), 0);
    }

    // Forks the server; returns once it listens.
    void startServer() {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            ::close(ready[0]);
            serveAsOtherUid(ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the server of another uid did not start";
        ::close(ready[0]);
    }

    // The child's exit status, or -1 when it did not exit normally.
    int serverStatus() {
        int status = 0;
        if (::waitpid(child_, &status, 0) != child_ || !WIFEXITED(status)) {
            return -1;
        }
        child_ = -1;
        return WEXITSTATUS(status);
    }

    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }

    ChannelName channel_;

private:
    [[noreturn]] void serveAsOtherUid(int readyFd) {
        if (::setgid(gid_) != 0 || ::setuid(uid_) != 0 || ::geteuid() != uid_) {
            ::_exit(10);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, channel_.str().c_str(), sizeof address.sun_path - 1);
        if (fd < 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 1) != 0) {
            ::_exit(11);
        }
        const char byte = 1;
        if (::write(readyFd, &byte, 1) != 1) {
            ::_exit(12);
        }
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) {
            ::_exit(13);
        }
        char buffer[256];
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        ::_exit(got == 0 ? 0 : 1);
    }

    pid_t child_ = -1;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

TEST_F(ForeignPeerTest, IsRefusedWithAccessDeniedAndGetsNothing) {
    startServer();
    ASSERT_FALSE(HasFatalFailure());

    // The product's own expectation: the service runs as root.
    EXPECT_EQ(unavailableMessage([&] { rpcSync(channel_.str(), kStatusRequest); }),
              unreachableText(EACCES));
    EXPECT_EQ(serverStatus(), 0) << "the server of another uid received the request";
}

}  // namespace
}  // namespace zemora::test
