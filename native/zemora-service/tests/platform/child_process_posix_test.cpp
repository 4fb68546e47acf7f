/*
 * Starts real processes through spawnProcess and checks what arrives on their pipes, what they
 * inherit and how they end. shell() runs a one-line script, and finish() takes both streams,
 * drains them side by side and then reaps the process. A stream can be taken once, so a test
 * either hands the child to finish() or takes the streams itself. Tests that kill a child run the
 * blocking call on a second thread, so that a hang shows up as a missed time limit. The
 * parameterized suite at the end covers programs that cannot be started.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using namespace std::chrono_literals;

// A read error ends the loop just as the end of the stream does, so the caller gets the text up to
// that point and cannot tell the two apart.
std::string readAll(ReadStream& stream) {
    std::string text;
    char buffer[256];
    for (;;) {
        const auto got = stream.read(buffer);
        if (!got || *got == 0) {
            return text;
        }
        text.append(buffer, *got);
    }
}

struct Finished {
    std::string out;
    std::string err;
};

// Drains both streams to their end and reaps the process.
Finished finish(ChildProcess& child) {
    auto out = child.takeStdout();
    auto err = child.takeStderr();
    // Stderr gets its own thread: if one thread read the streams in turn, a child that filled the
    // unread pipe would block, and the reader would wait for it forever.
    auto errText = std::async(std::launch::async, [&] { return readAll(*err); });
    // Braced initializers run left to right, so stdout is drained on this thread before get()
    // waits for the other one.
    Finished result{readAll(*out), errText.get()};
    child.wait();
    return result;
}

// A failed start is recorded without ending the test and gives null, so callers need ASSERT_TRUE
// before they use the child.
std::unique_ptr<ChildProcess> shell(const std::string& script) {
    auto child = spawnProcess("/bin/sh", {"-c", script});
    EXPECT_TRUE(child) << (child ? "" : child.error().error.text);
    return child ? std::move(*child) : nullptr;
}

// Whether the process ends (and is reaped here) within the time.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitid() also returns 0 when nothing has ended yet. The zeroed si_pid is
        // what tells that case from a real end.
        siginfo_t info{};
        // WNOWAIT leaves an ended child waitable, so a later wait() can still collect it.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ChildProcessTest, PipesEachOutputStreamSeparately) {
    auto child = shell("echo to-out; echo to-err >&2; echo more-out");
    ASSERT_TRUE(child);
    EXPECT_GT(child->pid(), 0u);
    const auto done = finish(*child);
    EXPECT_EQ(done.out, "to-out\nmore-out\n");
    EXPECT_EQ(done.err, "to-err\n");
}

TEST(ChildProcessTest, PassesTheArgumentsUnchanged) {
    // The "sh" after the script becomes $0, so "$@" starts at "run". The shell's printf repeats
    // its format for each argument, which makes the empty last one visible as [].
    auto child = spawnProcess(
        "/bin/sh", {"-c", "printf '[%s]' \"$@\"", "sh", "run", "-c", "/a b/config.json", ""});
    ASSERT_TRUE(child);
    EXPECT_EQ(finish(**child).out, "[run][-c][/a b/config.json][]");
}

TEST(ChildProcessTest, StandardInputIsTheNullDevice) {
    // cat returns only when its input ends, so the echo proves that standard input gives end of
    // file rather than blocking.
    auto child = shell("cat; echo \"input ended\"; readlink /proc/self/fd/0");
    ASSERT_TRUE(child);
    EXPECT_EQ(finish(*child).out, "input ended\n/dev/null\n");
}

TEST(ChildProcessTest, InheritsNoOtherDescriptorOfTheService) {
    // A descriptor opened elsewhere in the process without close-on-exec.
    const int leaky = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(leaky, 0);
    // The extra descriptor is still open while the child starts and is closed straight after, so
    // passing it on would add another number to the listing.
    auto child = shell("ls /proc/$$/fd");
    ::close(leaky);
    ASSERT_TRUE(child);
    EXPECT_EQ(finish(*child).out, "0\n1\n2\n");
}

TEST(ChildProcessTest, KillEndsTheProcessAndWaitReturns) {
    // exec replaces the shell with sleep under the same process id, so the kill hits the sleeper
    // itself.
    auto child = shell("exec sleep 60");
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    child->kill();
    auto waited = std::async(std::launch::async, [&] { child->wait(); });
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(readAll(*out), "") << "the stream ends with the process";
    child->kill();  // after the end: must not signal anything else
}

TEST(ChildProcessTest, KillEndsTheProcessesItStartedWithoutWaitingForThem) {
    // The grandchild holds the output pipe too: the stream ends only once it is dead.
    auto child = shell("sleep 60 & echo $!; exec sleep 60");
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    std::string firstLine;
    char c = 0;
    // Reading single bytes leaves everything after the newline in the pipe. A read error counts as
    // 0 bytes and ends the loop too.
    while (out->read(std::span(&c, 1)).value_or(0) == 1 && c != '\n') {
        firstLine += c;
    }
    const pid_t grandchild = std::stoi(firstLine);
    child->kill();
    auto rest = std::async(std::launch::async, [&] { return readAll(*out); });
    const bool ended = rest.wait_for(10s) == std::future_status::ready;
    // The future from std::async blocks in its destructor, so a surviving grandchild is killed
    // here to let the reader finish.
    if (!ended) {
        ::kill(grandchild, SIGKILL);
    }
    EXPECT_TRUE(ended) << "a process the child started kept running with its output";
    child->wait();
}

TEST(ChildProcessTest, EachStreamIsHandedOutOnce) {
    auto child = shell("true");
    ASSERT_TRUE(child);
    EXPECT_NE(child->takeStdout(), nullptr);
    EXPECT_EQ(child->takeStdout(), nullptr);
    EXPECT_NE(child->takeStderr(), nullptr);
    EXPECT_EQ(child->takeStderr(), nullptr);
    child->wait();
}

TEST(ChildProcessTest, OutlivesTheThreadThatStartedIt) {
    // The supervisor starts the tunnel from a connection's thread, which ends soon after;
    // the parent-death signal must follow the process, not that thread.
    std::unique_ptr<ChildProcess> child;
    std::thread starter([&] { child = shell("exec sleep 60"); });
    // The join makes sure the starting thread is gone before the child is checked.
    starter.join();
    ASSERT_TRUE(child);
    // A pass takes the full 500 ms, since the child has to stay alive for all of it.
    EXPECT_FALSE(endsWithin(static_cast<pid_t>(child->pid()), 500ms));
    child->kill();
    child->wait();
}

struct StartFailureCase {
    const char* name;
    std::string program;  // relative to a scratch directory
    mode_t mode;          // 0: do not create it
    std::string text;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const StartFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class StartFailureTest : public ::testing::TestWithParam<StartFailureCase> {};

// Each row breaks the start in its own way: no file at all, a file without execute permission
// (0644), and an executable file (0755) whose content is no program. All of them have to be
// reported under the same step, with the system's own text.
TEST_P(StartFailureTest, ReportsWhyTheProgramDidNotStart) {
    const auto& param = GetParam();
    zemora::test::ScratchDir dir;
    const auto program = dir.path() / param.program;
    if (param.mode != 0) {
        // The temporary stream closes at the end of this statement. A program file still open for
        // writing would fail to start with a different error.
        std::ofstream(program) << "plain text, not a program\n";
        ASSERT_EQ(::chmod(program.c_str(), param.mode), 0);
    }
    const auto child = spawnProcess(program, {"run"});
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().step, SpawnStep::Starting);
    EXPECT_EQ(child.error().error.text, param.text);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StartFailureTest,
    ::testing::Values(StartFailureCase{"Missing", "sing-box", 0, "No such file or directory"},
                      StartFailureCase{"NotExecutable", "sing-box", 0644, "Permission denied"},
                      StartFailureCase{"NotAProgram", "sing-box", 0755, "Exec format error"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::platform
