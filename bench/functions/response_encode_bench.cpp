// The status reply while a tunnel is up: a snapshot of a full ring and its encoding, against
// copying the same bytes into one line without looking at them.

#include <string>

#include "ratio_reporter.h"
#include "response.h"
#include "ring.h"

namespace {

zemora::RingBuffer& fullRing() {
    static zemora::RingBuffer ring(40);
    static const bool filled = [] {
        for (int n = 1; n <= 40; ++n) {
            ring.add(
                "+0000 2026-01-01 12:00:00 INFO [3141592 0ms] outbound/vless[proxy]: "
                "outbound connection to 203.0.113.7:443, flow " +
                std::to_string(n));
        }
        return true;
    }();
    (void)filled;
    return ring;
}

void serviceStatusReply(benchmark::State& state) {
    for (auto _ : state) {
        const zemora::Response response{
            .ok = true, .running = true, .pid = 4242, .log = fullRing().snapshot()};
        auto line = response.encode();
        benchmark::DoNotOptimize(line);
    }
}

void baselineStatusReply(benchmark::State& state) {
    const auto lines = fullRing().snapshot();
    for (auto _ : state) {
        std::string line = "{\"ok\":true,\"running\":true,\"pid\":4242,\"log\":[";
        for (const auto& text : lines) {
            line += '"';
            line += text;
            line += "\",";
        }
        line += "]}\n";
        benchmark::DoNotOptimize(line);
    }
}

// Where the service's time goes: the copy of the ring, and the encoding alone.
void snapshotOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto lines = fullRing().snapshot();
        benchmark::DoNotOptimize(lines);
    }
}

void encodeOnly(benchmark::State& state) {
    const zemora::Response response{
        .ok = true, .running = true, .pid = 4242, .log = fullRing().snapshot()};
    for (auto _ : state) {
        auto line = response.encode();
        benchmark::DoNotOptimize(line);
    }
}

}  // namespace

BENCHMARK(snapshotOnly)->Name("status reply, 40 log lines: snapshot alone");
BENCHMARK(encodeOnly)->Name("status reply, 40 log lines: encoding alone");
BENCHMARK(serviceStatusReply)->Name("status reply, 40 log lines [service]");
BENCHMARK(baselineStatusReply)->Name("status reply, 40 log lines [baseline]");

int main(int argc, char** argv) {
    return zemora::bench::runWithRatios(argc, argv);
}
