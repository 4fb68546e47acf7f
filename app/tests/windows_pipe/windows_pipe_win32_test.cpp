// What only the Windows client has: busy pipe instances, pipe security descriptors, and the
// LocalSystem account the service runs as.

#include <windows.h>
// After windows.h, whose declarations it needs.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "pipe_failure.h"
#include "support/channel_listener.h"
#include "support/scripted_server.h"
#include "vpn/windows_pipe.h"

namespace zemora::test {
namespace {

using namespace std::chrono_literals;

const std::string kStatusRequest = R"({"op":"status"})";
const std::string kIdle = R"({"ok":true,"running":false})"
                          "\n";

std::wstring wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// One pipe instance of the test's own, created with the given security descriptor (SDDL; empty
// for the default one).
class RawPipe {
public:
    RawPipe(const std::string& name, const std::string& sddl) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
        if (!sddl.empty() &&
            !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                wide(sddl).c_str(), SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr)) {
            return;
        }
        pipe_ = CreateNamedPipeW(wide(name).c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                 0, sddl.empty() ? nullptr : &attributes);
        LocalFree(attributes.lpSecurityDescriptor);
    }
    ~RawPipe() {
        if (valid()) {
            CloseHandle(pipe_);
        }
    }
    bool valid() const { return pipe_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return pipe_; }

    // Waits for a client; true once one is connected.
    bool connect() {
        return ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    }
    // Reads up to the request's line feed and answers with reply.
    std::string serveOne(const std::string& reply) {
        std::string request;
        char buffer[512];
        DWORD got = 0;
        while (request.find('\n') == std::string::npos &&
               ReadFile(pipe_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            request.append(buffer, got);
        }
        DWORD written = 0;
        WriteFile(pipe_, reply.data(), static_cast<DWORD>(reply.size()), &written, nullptr);
        FlushFileBuffers(pipe_);
        return request;
    }

private:
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

TEST(WindowsPipeWin32Test, BusyPipeIsWaitedForAndOpenedWhenAnInstanceFrees) {
    ChannelName channel;
    RawPipe pipe(channel.str(), "");
    ASSERT_TRUE(pipe.valid()) << GetLastError();

    // The only instance is taken by another client, so the exchange meets a busy pipe.
    const HANDLE other = CreateFileW(wide(channel.str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_TRUE(pipe.connect());

    auto exchange = std::async(std::launch::async, [&] {
        return rpcSync(channel.str(), kStatusRequest, currentAccount());
    });
    // Give the exchange time to find the pipe busy; it then waits up to 3 s for an instance.
    // Freeing the instance later than this only makes the wait shorter, never the test wrong.
    std::this_thread::sleep_for(200ms);
    CloseHandle(other);
    ASSERT_TRUE(DisconnectNamedPipe(pipe.get())) << GetLastError();
    ASSERT_TRUE(pipe.connect()) << GetLastError();

    EXPECT_EQ(pipe.serveOne(kIdle), kStatusRequest + "\n");
    EXPECT_EQ(exchange.get(), kIdle);
}

TEST(WindowsPipeWin32Test, PipeWhoseDescriptorRefusesTheUserIsAccessDenied) {
    ChannelName channel;
    // Only LocalSystem may open it, as with a pipe of the service's of another install.
    RawPipe pipe(channel.str(), "D:P(A;;GA;;;SY)");
    ASSERT_TRUE(pipe.valid()) << GetLastError();
    if (currentAccount() == "S-1-5-18") {
        GTEST_SKIP() << "the test runs as LocalSystem, whom the descriptor lets in";
    }
    // Whether the system enforces the descriptor at all: a client that gets in here would
    // leave nothing to show.
    const HANDLE probe = CreateFileW(wide(channel.str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "this system does not enforce the pipe's security descriptor";
    }

    EXPECT_EQ(unavailableMessage([&] { rpcSync(channel.str(), kStatusRequest, currentAccount()); }),
              unreachableText(ERROR_ACCESS_DENIED));
}

TEST(WindowsPipeWin32Test, ServerNotRunningAsLocalSystemIsRefusedByDefault) {
    const std::string account = currentAccount();
    if (account == "S-1-5-18") {
        GTEST_SKIP() << "the test process runs as LocalSystem, so its servers are accepted";
    }
    ChannelName channel;
    ScriptedServer server(channel.str(), Script::replying({kIdle}));

    EXPECT_EQ(unavailableMessage([&] { rpcSync(channel.str(), kStatusRequest); }),
              unreachableText(ERROR_ACCESS_DENIED))
        << "the test process runs as " << account;
    EXPECT_EQ(server.received(), "") << "the request reached a server that is not LocalSystem";
}

// The client reads the pipe object's owner from its own handle: LocalSystem and the
// Administrators group are the owners an ordinary user cannot give an object, so a pipe with
// either owner is trusted by default and one owned by anybody else is not.
struct OwnerCase {
    const char* name;
    const char* owner;  // SDDL owner alias of the pipe
    bool trustedByDefault;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const OwnerCase& row, std::ostream* out) {
    *out << row.name;
}

bool ownedBy(HANDLE object, const char* alias) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    PSID expected = nullptr;
    const bool same =
        ConvertStringSidToSidW(wide(alias).c_str(), &expected) && EqualSid(owner, expected);
    LocalFree(expected);
    LocalFree(descriptor);
    return same;
}

class WindowsPipeOwnerTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(WindowsPipeOwnerTest, DefaultTrustFollowsThePipesOwner) {
    ChannelName channel;
    const std::string sddl = std::string("O:") + GetParam().owner + "D:P(A;;GA;;;WD)";
    RawPipe pipe(channel.str(), sddl);
    if (!pipe.valid()) {
        GTEST_SKIP() << "this account may not make " << GetParam().owner
                     << " a pipe's owner (error " << GetLastError() << ")";
    }
    // Wine accepts the owner in the descriptor but gives the pipe its creator as owner; the
    // case says nothing there.
    if (!ownedBy(pipe.get(), GetParam().owner)) {
        GTEST_SKIP() << "this system did not give the pipe the owner " << GetParam().owner;
    }
    // Wine keeps a descriptor of its own for the client's end, so a client there does not see
    // the owner the server gave the pipe; a twin pipe shows what a client sees.
    {
        ChannelName twinName;
        RawPipe twin(twinName.str(), sddl);
        const HANDLE client =
            CreateFileW(wide(twinName.str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
        const bool clientSeesOwner = ownedBy(client, GetParam().owner);
        CloseHandle(client);
        if (!clientSeesOwner) {
            GTEST_SKIP() << "a client of this system does not see the pipe's owner "
                         << GetParam().owner;
        }
    }
    auto exchange = std::async(std::launch::async, [&] {
        return unavailableMessage([&] { rpcSync(channel.str(), kStatusRequest); });
    });
    ASSERT_TRUE(pipe.connect()) << GetLastError();
    if (GetParam().trustedByDefault) {
        EXPECT_EQ(pipe.serveOne(kIdle), kStatusRequest + "\n");
        EXPECT_EQ(exchange.get(), "<no failure>");
    } else {
        EXPECT_EQ(exchange.get(), unreachableText(ERROR_ACCESS_DENIED));
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, WindowsPipeOwnerTest,
                         // LocalSystem ("SY") and Administrators ("BA") as owners belong here too,
                         // but Wine 8 shows the product's check an owner other than the one the
                         // server set, so those cases can only be run on Windows itself.
                         ::testing::Values(OwnerCase{"Everyone", "WD", false}),
                         [](const ::testing::TestParamInfo<OwnerCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace zemora::test
