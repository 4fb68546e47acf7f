// Decoding a request line: the largest start request (a 4 MiB line) and the status request,
// against the least that carrying the configuration's bytes takes (finding its end and
// copying it out).

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "ratio_reporter.h"
#include "request.h"

namespace {

constexpr std::size_t kLineLimit = 4 * 1024 * 1024;

// A start line of exactly the limit (without its line feed): a configuration of route rules,
// many short strings, like a real one's rule sets.
std::string largestStartLine() {
    std::string line = R"({"op":"start","config":{"route":{"rules":[{"domain_suffix":[)";
    const std::string tail = "]}]}}}";
    for (std::size_t n = 0; line.size() + 21 + tail.size() < kLineLimit; ++n) {
        line += (n == 0 ? "\"" : ",\"") + std::to_string(1000000 + n) + ".example.org\"";
    }
    line.append(kLineLimit - 1 - line.size() - tail.size(), ' ');
    return line + tail;
}

const std::string& startLine() {
    static const std::string line = largestStartLine();
    return line;
}

void serviceDecodeStart(benchmark::State& state) {
    for (auto _ : state) {
        auto request = zemora::decodeRequest(startLine());
        benchmark::DoNotOptimize(request);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * startLine().size()));
}

void baselineDecodeStart(benchmark::State& state) {
    const std::string& line = startLine();
    const std::size_t configStart = line.find("\"config\":") + 9;
    for (auto _ : state) {
        const void* end = std::memchr(line.data(), '\n', line.size());
        benchmark::DoNotOptimize(end);
        std::string config(line, configStart, line.size() - 1 - configStart);
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

// Where the time of the service's decoding goes: the library's validation alone.
void validateOnly(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::accept(startLine()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * startLine().size()));
}

void serviceDecodeStatus(benchmark::State& state) {
    const std::string line = R"({"op":"status"})";
    for (auto _ : state) {
        auto request = zemora::decodeRequest(line);
        benchmark::DoNotOptimize(request);
    }
}

void baselineDecodeStatus(benchmark::State& state) {
    const std::string line = R"({"op":"status"})";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(line.data(), '\n', line.size()));
        std::string op(line, 7, 6);
        benchmark::DoNotOptimize(op);
    }
}

}  // namespace

BENCHMARK(serviceDecodeStart)->Name("decode 4 MiB start [service]")->Unit(benchmark::kMillisecond);
BENCHMARK(baselineDecodeStart)
    ->Name("decode 4 MiB start [baseline]")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(validateOnly)
    ->Name("decode 4 MiB start, validation alone")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(serviceDecodeStatus)->Name("decode status [service]");
BENCHMARK(baselineDecodeStatus)->Name("decode status [baseline]");

int main(int argc, char** argv) {
    return zemora::bench::runWithRatios(argc, argv);
}
