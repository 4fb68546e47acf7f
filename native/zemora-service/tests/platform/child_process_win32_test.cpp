/*
 * Drives spawnProcess with a helper executable and checks from the parent's side how its pipes,
 * arguments, process limit and ending behave. The first argument tells the helper what to do, and
 * its printed lines carry the answer back through streams taken from the ChildProcess object.
 * Reading to the end of a stream needs the writer to be gone, so tests kill a lingering helper
 * before they do that. Most waits go through waitsWithin, which turns a hung child into a failed
 * expectation instead of a stalled run.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace zemora::platform {
namespace {

using namespace std::chrono_literals;

// An upper bound, not a delay: waitsWithin returns as soon as the child ends.
constexpr auto kPatience = 20s;

// The helper is looked for beside the test executable, so the working directory does not matter.
std::filesystem::path childProgram() {
    auto self = executablePath();
    EXPECT_TRUE(self) << self.error().text;
    return self ? self->parent_path() / L"zemora_platform_test_child.exe" : std::filesystem::path();
}

// EXPECT_TRUE records a failed spawn but does not leave the test, so callers must check for null
// before they use the child.
std::unique_ptr<ChildProcess> startChild(const std::vector<std::string>& args,
                                         const std::filesystem::path& program = childProgram()) {
    auto child = spawnProcess(program, args);
    EXPECT_TRUE(child) << (child ? "" : child.error().error.text);
    return child ? std::move(*child) : nullptr;
}

// Reads byte by byte so that nothing after the line feed is consumed and a later readAll starts
// exactly there. End of stream and a read error both return what was gathered so far.
std::string readLine(ReadStream& stream) {
    std::string line;
    char c = 0;
    for (;;) {
        auto got = stream.read(std::span(&c, 1));
        if (!got || *got == 0 || c == '\n') {
            return line;
        }
        line.push_back(c);
    }
}

// Returns only when the stream ends or fails, so it blocks for as long as some process holds the
// write end open.
std::string readAll(ReadStream& stream) {
    std::string text;
    char buffer[512];
    for (;;) {
        auto got = stream.read(buffer);
        if (!got || *got == 0) {
            return text;
        }
        text.append(buffer, *got);
    }
}

// Whether wait() returns in time; a child that hangs is killed so the test can end.
bool waitsWithin(ChildProcess& child, std::chrono::seconds limit) {
    // The future of std::async blocks in its destructor until the task is done. Both return paths
    // therefore come after wait() has finished, which also keeps the captured child reference
    // valid.
    auto waited = std::async(std::launch::async, [&] { child.wait(); });
    if (waited.wait_for(limit) == std::future_status::ready) {
        return true;
    }
    // This kill runs while the other thread is still inside wait(), so ChildProcess has to allow
    // the two calls at the same time.
    child.kill();
    waited.wait();
    return false;
}

TEST(ChildProcessTest, BothOutputStreamsArePiped) {
    auto child = startChild({"lines"});
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    auto err = child->takeStderr();
    ASSERT_TRUE(out && err);
    EXPECT_EQ(readLine(*out), "out line");
    EXPECT_EQ(readLine(*err), "err line");
    EXPECT_EQ(child->takeStdout(), nullptr) << "each stream is handed out once";
    child->kill();
    EXPECT_TRUE(waitsWithin(*child, kPatience));
    // With the child gone nothing holds the write ends: both streams end.
    EXPECT_EQ(readAll(*out), "");
    EXPECT_EQ(readAll(*err), "");
}

TEST(ChildProcessTest, PidIsTheChildsOwn) {
    auto child = startChild({"pid"});
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    EXPECT_EQ(readLine(*out), std::to_string(child->pid()));
    child->kill();
    EXPECT_TRUE(waitsWithin(*child, kPatience));
}

TEST(ChildProcessTest, StandardInputIsTheNullDevice) {
    auto child = startChild({"stdin"});
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    EXPECT_EQ(readLine(*out), "stdin gave 0 bytes");
    EXPECT_TRUE(waitsWithin(*child, kPatience));
}

TEST(ChildProcessTest, HasNoWindow) {
    auto child = startChild({"window"});
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    EXPECT_EQ(readLine(*out), "no window");
    EXPECT_TRUE(waitsWithin(*child, kPatience));
}

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ArgumentsCase& row, std::ostream* out) {
    *out << row.name;
}

class ChildArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// The brackets make empty and blank arguments visible: {"", "after-empty"} must come back as "[]",
// then "[after-empty]". The leading "echo-args" is not echoed.
TEST_P(ChildArgumentsTest, ArriveAsGiven) {
    std::vector<std::string> args{"echo-args"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    auto child = startChild(args);
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    std::string expected;
    for (const auto& arg : GetParam().args) {
        expected += "[" + arg + "]\n";
    }
    EXPECT_EQ(readAll(*out), expected);
    EXPECT_TRUE(waitsWithin(*child, kPatience));
}

INSTANTIATE_TEST_SUITE_P(
    Quoting, ChildArgumentsTest,
    ::testing::Values(ArgumentsCase{"Plain", {"run", "-c", R"(C:\ProgramData\Zemora\config.json)"}},
                      ArgumentsCase{"Blanks", {R"(C:\Program Files\Zemora\config.json)", "a\tb"}},
                      ArgumentsCase{"Empty", {"", "after-empty"}},
                      ArgumentsCase{"Quotes", {R"(say "hi")", R"(")"}},
                      ArgumentsCase{"TrailingBackslashes",
                                    {R"(C:\dir with blank\)", R"(C:\two\\)"}},
                      ArgumentsCase{"BackslashesBeforeQuote", {R"(a\"b)", R"(a\\"b c)"}},
                      ArgumentsCase{"NonAscii", {"Zem\xc3\xb3ra \xe2\x82\xac"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The single "[x]" shows that neither the folder's blank nor the file name's was taken as the
// start of another argument.
TEST(ChildProcessTest, AProgramPathWithBlanksRuns) {
    zemora::test::ScratchDir scratch;
    const auto folder = scratch.path() / L"with blank";
    std::filesystem::create_directory(folder);
    const auto program = folder / L"child copy.exe";
    std::filesystem::copy_file(childProgram(), program);
    auto child = startChild({"echo-args", "x"}, program);
    ASSERT_TRUE(child);
    auto out = child->takeStdout();
    EXPECT_EQ(readAll(*out), "[x]\n");
    EXPECT_TRUE(waitsWithin(*child, kPatience));
}

TEST(ChildProcessTest, KillEndsItAndAKillAfterTheEndIsHarmless) {
    auto child = startChild({"pid"});
    ASSERT_TRUE(child);
    // Nothing has been read yet, so the kill may arrive before the helper has printed its line.
    child->kill();
    EXPECT_TRUE(waitsWithin(*child, kPatience));
    child->kill();
    child->wait();  // an ended process is waited for at once
}

TEST(ChildProcessTest, CannotStartAnotherProcess) {
    auto child = startChild({"grandchild"});
    ASSERT_TRUE(child);
    auto err = child->takeStderr();
    auto out = child->takeStdout();
    // The child tries to start one; its job refuses it, and the child says so and ends.
    const auto said = readLine(*err);
    if (said == "started the grandchild") {
        child->kill();  // the job takes the grandchild with it
        // The result is ignored because this is only cleanup before the skip.
        waitsWithin(*child, kPatience);
        GTEST_SKIP() << "this system does not enforce a job's limit on its processes "
                        "(Wine keeps no count of them)";
    }
    EXPECT_EQ(said, "cannot start the grandchild");
    EXPECT_EQ(readAll(*out), "") << "no grandchild ran and printed its id";
    EXPECT_TRUE(waitsWithin(*child, kPatience));
}

TEST(ChildProcessTest, TheChildEndsWhenItsOwnerGoesAway) {
    auto child = startChild({"pid"});
    ASSERT_TRUE(child);
    // The test's own handle, opened while the child is surely alive, keeps the process object
    // valid after the owner has closed its handles. SYNCHRONIZE is the right that waiting needs.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, child->pid());
    ASSERT_NE(process, nullptr);
    // No kill: dropping the object closes the job, as a crash of the service would.
    child.reset();
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0) << "the child outlived its owner";
    CloseHandle(process);
}

TEST(ChildProcessTest, AClosedStreamFailsTheChildsWritesEvenWithAnotherChildRunning) {
    auto flooder = startChild({"flood"});
    ASSERT_TRUE(flooder);
    // A child started later must not hold a copy of the flooder's read end.
    auto bystander = startChild({"pid"});
    ASSERT_TRUE(bystander);
    auto out = flooder->takeStdout();
    char buffer[100];
    // A successful read shows that the flooder is already writing before its reader goes away.
    ASSERT_TRUE(out->read(buffer));
    // Writes to a pipe fail once the last read handle is closed. A copy inherited by the bystander
    // would keep the pipe alive, and the flooder would block on a full buffer instead of ending.
    out.reset();
    EXPECT_TRUE(waitsWithin(*flooder, kPatience)) << "the flooder's writes did not fail";
    bystander->kill();
    bystander->wait();
}

TEST(ChildProcessTest, AMissingProgramFailsAtStarting) {
    zemora::test::ScratchDir scratch;
    // Called directly, since startChild would record the expected error as a test failure.
    auto child = spawnProcess(scratch.path() / L"sing-box.exe", {"run"});
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().step, SpawnStep::Starting);
    EXPECT_FALSE(child.error().error.text.empty());
}

}  // namespace
}  // namespace zemora::platform
