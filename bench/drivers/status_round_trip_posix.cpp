// Status exchanges as the app makes them (connect, {"op":"status"}, read the reply line,
// close) against the service with a tunnel up and a full log, and the same exchanges against
// a one-thread server that writes the same reply bytes back. Both are measured by the same
// client code, in alternating blocks so that drift of the shared machine hits both alike.

#include <barrier>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "latency.h"
#include "options.h"
#include "process.h"
#include "process_figures.h"
#include "report.h"
#include "scratch_dir.h"
#include "service_host.h"
#include "socket_client.h"
#include "tunnel_configs.h"

using namespace zemora::bench;

namespace {

constexpr int kBlocks = 6;

// Runs `perClient` exchanges on each of `clients` threads that start together; returns the
// time of every exchange in microseconds.
std::vector<double> exchanges(const std::string& socket, int clients, int perClient) {
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::barrier start(clients);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(clients));
    {
        std::vector<std::jthread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                auto& mine = times[static_cast<std::size_t>(c)];
                mine.reserve(static_cast<std::size_t>(perClient));
                start.arrive_and_wait();
                try {
                    for (int i = 0; i < perClient; ++i) {
                        const auto begin = Clock::now();
                        const std::string reply = roundTrip(socket, kStatusRequest);
                        mine.push_back(microsecondsSince(begin));
                        if (reply.rfind("{\"ok\":true", 0) != 0) {
                            throw std::runtime_error("status failed: " + reply);
                        }
                    }
                } catch (...) {
                    failures[static_cast<std::size_t>(c)] = std::current_exception();
                }
            });
        }
    }
    for (const auto& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    std::vector<double> all;
    for (const auto& mine : times) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    return all;
}

// One side of the comparison: where it listens, its process, and what it has measured.
struct Side {
    std::string socket;
    int pid;
    std::vector<double> times{};
    double cpuSeconds = 0;

    void block(int clients, int perClient) {
        const double cpuBefore = cpuSecondsOf(pid);
        auto more = exchanges(socket, clients, perClient);
        cpuSeconds += cpuSecondsOf(pid) - cpuBefore;
        times.insert(times.end(), more.begin(), more.end());
    }
    double cpuMicrosecondsPerExchange() const {
        return cpuSeconds * 1e6 / static_cast<double>(times.size());
    }
};

void measure(Report& report, Side service, Side baseline, int clients, int samples) {
    const int perClientPerBlock = std::max(1, samples / clients / kBlocks);
    for (int block = 0; block < kBlocks; ++block) {
        service.block(clients, perClientPerBlock);
        baseline.block(clients, perClientPerBlock);
    }
    auto& serviceTimes = service.times;
    auto& baselineTimes = baseline.times;
    const std::string who = std::to_string(clients) + (clients == 1 ? " client" : " clients");
    report.note(who + ": " + std::to_string(serviceTimes.size()) + " exchanges each");
    // CPU time drifts less with the machine's load than latency does.
    report.ratio("server CPU per exchange, " + who, service.cpuMicrosecondsPerExchange(),
                 baseline.cpuMicrosecondsPerExchange(), "us");
    report.ratioTarget("status p50, " + who, percentile(serviceTimes, 50),
                       percentile(baselineTimes, 50), "us", 1.5);
    report.ratioTarget("status p99, " + who, percentile(serviceTimes, 99),
                       percentile(baselineTimes, 99), "us", 2.0);
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options(argc, argv);
    const int samples = static_cast<int>(options.number("samples", 3000));
    Report report("Status round trip (one request per connection)");

    ScratchDir scratch;
    ServiceHost service(options.text("service-dir", defaultServiceDir().string()), scratch.path());
    startTunnel(service.socketPath(), steadyTunnelConfig());
    // The reply the app sees while a tunnel is up: running, its pid and a full log.
    std::string reply;
    for (int tries = 0; tries < 500; ++tries) {
        reply = roundTrip(service.socketPath(), kStatusRequest);
        if (reply.find("flow 40\"") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reply.find("\"running\":true") == std::string::npos ||
        reply.find("flow 40\"") == std::string::npos) {
        throw std::runtime_error("the tunnel did not come up with its log: " + reply);
    }
    report.note("reply: " + std::to_string(reply.size()) + " bytes (running, pid, 40 log lines)");

    const auto replyFile = scratch.path() / "status-reply.json";
    std::ofstream(replyFile, std::ios::binary) << reply;
    const std::string baselineSocket = (scratch.path() / "baseline.sock").string();
    Process baseline({.argv = {options.text("baseline-server", ZEMORA_BENCH_BASELINE_SERVER),
                               baselineSocket, replyFile.string()}});
    waitUntilServing(baselineSocket, std::chrono::seconds(10));
    if (roundTrip(baselineSocket, kStatusRequest) != reply) {
        throw std::runtime_error("the baseline server does not answer the same bytes");
    }

    // Warm both up: page in code, grow the allocator's pools.
    exchanges(service.socketPath(), 4, 50);
    exchanges(baselineSocket, 4, 50);

    const Side serviceSide{.socket = service.socketPath(), .pid = service.pid()};
    const Side baselineSide{.socket = baselineSocket, .pid = baseline.pid()};
    measure(report, serviceSide, baselineSide, 1, samples);
    measure(report, serviceSide, baselineSide, 32, samples);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "status-round-trip: %s\n", e.what());
    return 1;
}
