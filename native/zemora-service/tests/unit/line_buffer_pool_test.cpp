/*
 * Sends lines through short-lived readers that share one pool, and takes buffers from a pool
 * directly, to show that a buffer given back is handed out again, and to one taker at a time.
 */
#include "line_buffer_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "fakes/fake_pipe_connection.h"
#include "line_reader.h"

namespace zemora {
namespace {

// The line a client sends, read to its end by a reader of its own; returns where the reader
// held it.
struct ReadLine {
    const char* at = nullptr;
    std::string text;
};

ReadLine readOneLine(const std::string& line, LineBufferPool* pool) {
    test::FakePipeConnection connection(line + "\n", std::make_shared<test::ConnectionRecord>(),
                                        65536);
    LineReader reader(connection, std::chrono::minutes(1), pool);
    const auto got = reader.next();
    if (!got) {
        return {};
    }
    // The reader and connection end with this call, so the text is copied out here and the pointer
    // serves for comparing addresses, not for reading.
    return {got->data(), std::string(*got)};
}

TEST(LineBufferPool, TheNextLargeLineIsReadIntoTheBufferOfTheLastOne) {
    LineBufferPool pool(LineReader::kMaxLine);
    const std::string first(LineReader::kInitialBuffer * 2, 'a');
    // Longer than the first buffer, yet shorter than the line before it, so bytes left over from
    // that line would show up in the text.
    const std::string second(LineReader::kInitialBuffer + 10, 'b');

    const ReadLine one = readOneLine(first, &pool);
    const ReadLine two = readOneLine(second, &pool);
    EXPECT_EQ(one.text, first);
    EXPECT_EQ(two.text, second) << "nothing of the earlier line may show through";
    EXPECT_EQ(two.at, one.at) << "the large buffer was not kept for the next connection";
}

TEST(LineBufferPool, KeepsOneBufferAndHandsItOutOnce) {
    LineBufferPool pool(16);
    auto kept = pool.take();
    char* const keptAt = kept.get();
    pool.give(std::move(kept));
    auto again = pool.take();
    EXPECT_EQ(again.get(), keptAt);
    // The first buffer is still held by again, so a new allocation cannot land on its address by
    // chance.
    auto other = pool.take();
    EXPECT_NE(other.get(), keptAt) << "a kept buffer went to two takers";
}

}  // namespace
}  // namespace zemora
