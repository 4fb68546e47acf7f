// The log ring's drain over a tunnel program's flood of short lines, against the cheapest
// reader of the same stream: the same reads, with every line end found and nothing kept.

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "flood_text.h"
#include "platform/child_process.h"
#include "ratio_reporter.h"
#include "ring.h"

namespace {

using zemora::bench::floodText;

constexpr std::size_t kStreamBytes = 16 << 20;

// Hands out the text in reads of at most `chunk` bytes, as a pipe does when its writer
// flushes every `chunk` bytes.
class TextStream final : public zemora::platform::ReadStream {
public:
    TextStream(const std::string& text, std::size_t chunk) : text_(text), chunk_(chunk) {}

    zemora::Result<std::size_t> read(std::span<char> buffer) override {
        const std::size_t n = std::min({buffer.size(), chunk_, text_.size() - at_});
        std::memcpy(buffer.data(), text_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    const std::string& text_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

const std::string& text() {
    static const std::string flood = floodText(kStreamBytes);
    return flood;
}

void serviceDrain(benchmark::State& state) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    zemora::RingBuffer ring(40);
    for (auto _ : state) {
        ring.drain(std::make_unique<TextStream>(text(), chunk));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void baselineDrain(benchmark::State& state) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    std::string buffer(65536, '\0');
    for (auto _ : state) {
        TextStream stream(text(), chunk);
        std::size_t lines = 0;
        for (;;) {
            const std::size_t got = *stream.read(std::span(buffer.data(), buffer.size()));
            if (got == 0) {
                break;
            }
            for (const char* at = buffer.data();
                 (at = static_cast<const char*>(std::memchr(at, '\n', buffer.data() + got - at)));
                 ++at) {
                ++lines;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void registerAll() {
    // 65: one line per read (a writer that flushes each line, as a tunnel program does);
    // 65536: a full pipe per read (the reader fell behind).
    for (const long chunk : {65L, 65536L}) {
        const std::string what = "drain 16 MiB in reads of " + std::to_string(chunk);
        benchmark::RegisterBenchmark((what + " [service]").c_str(), serviceDrain)
            ->Arg(chunk)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((what + " [baseline]").c_str(), baselineDrain)
            ->Arg(chunk)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    return zemora::bench::runWithRatios(argc, argv);
}
