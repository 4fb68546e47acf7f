#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fakes/byte_pipe.h"
#include "ring.h"

namespace zemora {
namespace {

using test::ChunkedStream;
using Lines = std::vector<std::string>;

TEST(RingBuffer, KeepsTheNewestLinesOldestFirst) {
    RingBuffer ring(40);
    for (int i = 1; i <= 41; ++i) {
        ring.add("line " + std::to_string(i));
    }
    const auto lines = ring.snapshot();
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 41");
}

TEST(RingBuffer, SnapshotIsACopy) {
    RingBuffer ring(3);
    ring.add("a");
    const auto before = ring.snapshot();
    ring.add("b");
    EXPECT_EQ(before, Lines{"a"});
    // The extra parentheses keep the preprocessor from splitting the braced list into two macro
    // arguments.
    EXPECT_EQ(ring.snapshot(), (Lines{"a", "b"}));
}

TEST(RingBuffer, CapacityOfOneKeepsTheLastLine) {
    RingBuffer ring(1);
    ring.add("a");
    ring.add("b");
    EXPECT_EQ(ring.snapshot(), Lines{"b"});
}

TEST(RingBuffer, RefusesACapacityOfZero) {
    EXPECT_THROW(RingBuffer(0), std::invalid_argument);
}

// One input for drain() and the lines it must leave. The name becomes part of the test's name, so
// it must be unique and hold just letters, digits or underscores.
struct DrainCase {
    const char* name;
    std::string bytes;
    std::size_t chunk;
    Lines expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const DrainCase& row, std::ostream* out) {
    *out << row.name;
}

class RingDrainTest : public ::testing::TestWithParam<DrainCase> {};

TEST_P(RingDrainTest, SplitsTheStreamIntoLines) {
    RingBuffer ring(40);
    ring.drain(std::make_unique<ChunkedStream>(GetParam().bytes, GetParam().chunk));
    EXPECT_EQ(ring.snapshot(), GetParam().expected);
}

// The longest line that is still kept. One more byte, as in kMaxLine + "m", makes the whole line
// vanish rather than leaving a shortened one.
const std::string kMaxLine(RingBuffer::kMaxLine, 'm');

// The chunk of 2 ends reads in the middle of lines, so a started line has to be carried over to
// the next read. The NUL row passes explicit lengths because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Streams, RingDrainTest,
    ::testing::Values(
        DrainCase{"LineFeeds", "one\ntwo\n", 1000, {"one", "two"}},
        DrainCase{"CarriageReturnsBeforeLineFeedsDropped", "one\r\ntwo\r\n", 1000, {"one", "two"}},
        DrainCase{"LoneCarriageReturnKept", "a\rb\n", 1000, {"a\rb"}},
        DrainCase{"LastLineWithoutLineFeedKept", "one\ntwo", 1000, {"one", "two"}},
        DrainCase{"EmptyLinesKept", "\n\nx\n", 1000, {"", "", "x"}},
        DrainCase{"LinesSplitAcrossReads", "abc\ndefgh\nij\n", 2, {"abc", "defgh", "ij"}},
        DrainCase{
            "NonUtf8BytesKeptRaw", "bad \xff\xfe\xc3( end\n", 1000, {"bad \xff\xfe\xc3( end"}},
        DrainCase{"NulBytesKept", std::string("a\0b\n", 4), 1000, {std::string("a\0b", 3)}},
        DrainCase{"LineOfTheLongestLengthKept",
                  "before\n" + kMaxLine + "\nafter\n",
                  7000,
                  {"before", kMaxLine, "after"}},
        DrainCase{"LongestLineAtTheEndWithoutLineFeedKept", kMaxLine, 7000, {kMaxLine}},
        DrainCase{"LongerLineIsSkippedAndDrainingGoesOn",
                  "before\n" + kMaxLine + "m\nafter\n",
                  7000,
                  {"before", "after"}},
        DrainCase{"LongerLineSkippedInOneRead",
                  "before\n" + kMaxLine + "m\nafter\n",
                  1 << 20,
                  {"before", "after"}},
        DrainCase{"LineFeedRightAfterTheFullBufferEndsTheSkippedLine",
                  kMaxLine + "m" + "\nnext\n",
                  RingBuffer::kMaxLine + 1,
                  {"next"}},
        DrainCase{"SeveralLongerLinesInARowAllSkipped",
                  kMaxLine + kMaxLine + "\n" + kMaxLine + "mm\nlast\n",
                  5000,
                  {"last"}},
        DrainCase{
            "LongerLineAtTheEndIsDropped", "before\n" + kMaxLine + "m", 65536 * 2, {"before"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RingBuffer, DrainClosesTheStreamWhenItEnds) {
    auto pipe = std::make_shared<test::BytePipe>();
    pipe->write("last words\n");
    pipe->close();
    RingBuffer ring(40);
    ring.drain(std::make_unique<test::PipeReadStream>(pipe));
    EXPECT_TRUE(pipe->readerClosed());
    EXPECT_EQ(ring.snapshot(), Lines{"last words"});
}

TEST(RingBuffer, DrainStopsAtAFailedReadKeepingWhatCameBefore) {
    auto pipe = std::make_shared<test::BytePipe>();
    // No line feed follows "partial", so the bytes pending when the read fails must be kept as a
    // line, just as at a normal end.
    pipe->write("kept\npartial");
    pipe->failReads("read failed");
    RingBuffer ring(40);
    ring.drain(std::make_unique<test::PipeReadStream>(pipe));
    EXPECT_TRUE(pipe->readerClosed());
    EXPECT_EQ(ring.snapshot(), (Lines{"kept", "partial"}));
}

TEST(RingBuffer, DrainKeepsTheStreamOpenAfterAnOverlongLine) {
    auto pipe = std::make_shared<test::BytePipe>();
    RingBuffer ring(40);
    std::jthread drainer([&] { ring.drain(std::make_unique<test::PipeReadStream>(pipe)); });
    pipe->write(std::string(RingBuffer::kMaxLine + 10, 'x'));
    // No line feed separates the x run from the y run, so they form one line of 3 * kMaxLine + 10
    // bytes, skipped up to the line feed in the next write.
    pipe->write(std::string(RingBuffer::kMaxLine * 2, 'y'));
    pipe->write("\nstill read\n");
    pipe->close();
    // drain() runs until the stream ends, so close() has to come before join(), and join() before
    // the snapshot is compared.
    drainer.join();
    EXPECT_EQ(ring.snapshot(), Lines{"still read"});
}

}  // namespace
}  // namespace zemora
