// The broken answers a test can order through /test/next, seen by a plain client that reads
// at most a few megabytes of them.

#include "reply_faults.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

// What one request saw, kept even when it failed midway. `contentLength` stays empty when the
// answer has no such header.
struct Observed {
    bool completed = false;
    std::size_t bodyBytes = 0;
    std::string contentLength;
};

// A threshold rather than an exact cap: the piece that reaches it is counted whole, so checks
// against it use "at least".
constexpr std::size_t kReadAtMost = 4u * 1024 * 1024;

Observed fetch(int port) {
    httplib::Client client("127.0.0.1", port);
    // One second without data ends the request; this is what gets the test out of a stalled
    // answer.
    client.set_read_timeout(1);
    Observed seen;
    auto reply = client.Get(
        "/api/me",
        [&seen](const httplib::Response& response) {
            // Runs once the headers are in and before the body, so the announced length is known
            // even if the body never ends. Returning true lets the body follow.
            seen.contentLength = response.get_header_value("Content-Length");
            return true;
        },
        [&seen](const char*, std::size_t length) {
            // Counted first, compared after. With pieces of 16384 bytes, say, the 256th brings the
            // sum to 4194304, the comparison turns false, and that cancels the request.
            seen.bodyBytes += length;
            return seen.bodyBytes < kReadAtMost;
        });
    // A result is true only when the whole answer arrived; a timeout, a cut connection and our own
    // cancelling all make it false.
    seen.completed = static_cast<bool>(reply);
    return seen;
}

// The length of the header block of GET /api/me read from a raw socket: the library's
// client refuses long header lines before a test could see them.
std::size_t headerBlockLength(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        // Zero stands for failure throughout, and fails the check that the block exceeds
        // `kHugeHeaderBytes`.
        return 0;
    }
    const std::string request =
        "GET /api/me HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would kill the whole test program.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    std::array<char, 65536> buffer{};
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        // Zero means the server closed, a negative value an error; either way `end` stays npos.
        if (got <= 0) {
            break;
        }
        received.append(buffer.data(), static_cast<std::size_t>(got));
        // Searches everything received so far, not just the new piece, since the blank line may be
        // split between two reads.
        end = received.find("\r\n\r\n");
    }
    close(fd);
    // The status line counts, the closing blank line does not: "HTTP/1.1 200 OK\r\nA: b\r\n\r\n"
    // gives 15 + 2 + 4 = 21.
    return end == std::string::npos ? 0 : end;
}

// `name` labels the test and must do without hyphens; `fault` is the word sent in the order, hence
// "hugeBody" beside "huge-body".
struct FaultCase {
    std::string name;
    std::string fault;
    // Fetches the endpoint from the stand-in on this port and checks what came.
    std::function<void(int port)> check;
};

// `BackendTest` already derives from gtest's `Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class ReplyFaultTest : public BackendTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ReplyFaultTest, IsSentAsOrdered) {
    auto order = post(
        "/test/next",
        {{"method", "GET"}, {"path", "/api/me"}, {"status", 200}, {"fault", GetParam().fault}});
    // Stops here if the order was refused, as the check would otherwise judge an ordinary answer.
    ASSERT_EQ(order.status, 200) << order.text;

    GetParam().check(backend.port());
}

INSTANTIATE_TEST_SUITE_P(Faults, ReplyFaultTest,
                         ::testing::Values(FaultCase{"endless", "endless",
                                                     [](int port) {
                                                         // With no length announced and no end in sight, the
                                                         // request finishes only because `fetch` cancels it
                                                         // at the limit.
                                                         const Observed seen = fetch(port);
                                                         EXPECT_FALSE(seen.completed);
                                                         EXPECT_GE(seen.bodyBytes, kReadAtMost);
                                                         EXPECT_EQ(seen.contentLength, "");
                                                     }},
                                           FaultCase{"stall", "stall",
                                                     [](int port) {
                                                         // Ten of the 4096 announced bytes come, then silence
                                                         // until the read timeout.
                                                         const Observed seen = fetch(port);
                                                         EXPECT_FALSE(seen.completed);
                                                         EXPECT_EQ(seen.bodyBytes, 10u);
                                                         EXPECT_EQ(seen.contentLength, "4096");
                                                     }},
                                           FaultCase{"cut", "cut",
                                                     [](int port) {
                                                         // Half of the announced body arrives, 2048 of 4096
                                                         // bytes, so the answer counts as incomplete.
                                                         const Observed seen = fetch(port);
                                                         EXPECT_FALSE(seen.completed);
                                                         EXPECT_EQ(seen.bodyBytes, 2048u);
                                                         EXPECT_EQ(seen.contentLength, "4096");
                                                     }},
                                           FaultCase{"hugeBody", "huge-body",
                                                     [](int port) {
                                                         // `completed` is left unchecked; the announced size
                                                         // and reaching the read limit are what matter.
                                                         const Observed seen = fetch(port);
                                                         EXPECT_EQ(seen.contentLength,
                                                                   std::to_string(kHugeBodyBytes));
                                                         EXPECT_GE(seen.bodyBytes, kReadAtMost);
                                                     }},
                                           FaultCase{"hugeHeader", "huge-header",
                                                     [](int port) {
                                                         // Strictly greater, because the status line and the
                                                         // other headers add to the oversized one.
                                                         EXPECT_GT(headerBlockLength(port),
                                                                   kHugeHeaderBytes);
                                                     }}),
                         [](const auto& row) { return row.param.name; });

struct RefusedOrder {
    std::string name;
    nlohmann::json order;
    // A fragment the answer's "detail" must contain, not the full message.
    std::string detail;
};

class RefusedFaultOrderTest : public BackendTest,
                              public ::testing::WithParamInterface<RefusedOrder> {};

TEST_P(RefusedFaultOrderTest, AnswersBadRequest) {
    auto reply = post("/test/next", GetParam().order);

    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.json.value("detail", "").find(GetParam().detail), std::string::npos)
        << reply.text;
}

// Each order breaks a single rule: the first has a usable status but an unknown fault, the second
// a known fault but status 0. The expected fragment shows which rule refused it.
INSTANTIATE_TEST_SUITE_P(
    Orders, RefusedFaultOrderTest,
    ::testing::Values(
        RefusedOrder{"unknownFault",
                     {{"method", "GET"}, {"path", "/api/me"}, {"status", 200}, {"fault", "slow"}},
                     "fault must be endless"},
        RefusedOrder{"faultWithoutStatus",
                     {{"method", "GET"}, {"path", "/api/me"}, {"status", 0}, {"fault", "cut"}},
                     "a fault needs the status"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace zemora::devbackend::testing
