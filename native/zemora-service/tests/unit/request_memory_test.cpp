// A request line costs a small, bounded amount of memory beyond the line itself, whatever its
// shape: deep nesting inside and outside the configuration, and many keys. Counted by the
// test binary's own operator new, which every allocation of the process goes through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "request.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries its size in front, so that a delete knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kHeader;
    liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}

namespace zemora {
namespace {

constexpr std::size_t kLineLimit = 4 * 1024 * 1024;

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A start line of about 4 MiB: prefix, then open repeated and close repeated as often as fit.
std::string nestedLine(std::string_view prefix, std::string_view open, std::string_view inner,
                       std::string_view close, std::string_view suffix) {
    const std::size_t times = (kLineLimit - 64 - prefix.size() - suffix.size() - inner.size()) /
                              (open.size() + close.size());
    return std::string(prefix) + repeated(open, times) + std::string(inner) +
           repeated(close, times) + std::string(suffix);
}

struct MemoryCase {
    const char* name;
    std::string line;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const MemoryCase& row, std::ostream* out) {
    *out << row.name;
}

class RequestMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(RequestMemoryTest, CostsLittleBeyondTheLine) {
    const std::string& line = GetParam().line;
    ASSERT_GT(line.size(), kLineLimit - 1024);
    const std::size_t before = liveBytes.load();
    peakBytes.store(before);
    const auto decoded = decodeRequest(line);
    const std::size_t cost = peakBytes.load() - before;
    ASSERT_TRUE(decoded) << "the line is a well-formed request";
    // The nesting of the whole line is kept at one bit per level: an eighth of the line, plus
    // what growing that stack copies.
    EXPECT_LT(cost, 1024U * 1024U) << cost << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RequestMemoryTest,
    ::testing::Values(
        MemoryCase{"ListsInTheConfig", nestedLine(R"({"op":"start","config":)", "[", "", "]", "}")},
        MemoryCase{"RulesInTheConfig", nestedLine(R"({"op":"start","config":{"route":)",
                                                  R"({"rules":[)", "{}", "]}", "}}")},
        MemoryCase{"ObjectsOutsideTheConfig",
                   nestedLine(R"({"op":"start","config":{},"x":)", R"({"a":)", "1", "}", "}")},
        MemoryCase{"ManyHeaderNames",
                   nestedLine(R"({"op":"start","config":{"outbounds":[{"type":"http",)"
                              R"("headers":{)",
                              R"("a":"b",)", R"("z":"")", "", "}}]}}")}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora
