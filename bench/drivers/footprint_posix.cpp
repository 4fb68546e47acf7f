// Resident memory of an idle debug host, and of one that holds 32 idle client connections;
// against the one-thread fixed-reply server, the least a process serving the socket takes.

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "process.h"
#include "process_figures.h"
#include "report.h"
#include "scratch_dir.h"
#include "service_host.h"
#include "socket_client.h"

using namespace zemora::bench;

namespace {

constexpr int kConnections = 32;

std::string describe(const MemoryFigures& m) {
    return std::to_string(m.rssKib) + " KiB resident (" + std::to_string(m.anonKib) +
           " anonymous, " + std::to_string(m.fileKib) + " file-backed), " +
           std::to_string(m.threads) + " threads";
}

// Waits until the process holds `descriptors` open descriptors, that is until it has taken up
// every connection (it serves up to 64 at once).
MemoryFigures settledAt(int pid, int descriptors) {
    for (int tries = 0; tries < 500; ++tries) {
        if (openDescriptorsOf(pid) >= descriptors) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return memoryOf(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("the service did not take up every connection");
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options(argc, argv);
    Report report("Footprint");
    ScratchDir scratch;

    const auto replyFile = scratch.path() / "reply.json";
    std::ofstream(replyFile, std::ios::binary) << "{\"ok\":true,\"running\":false}\n";
    const std::string baselineSocket = (scratch.path() / "baseline.sock").string();
    Process baseline({.argv = {options.text("baseline-server", ZEMORA_BENCH_BASELINE_SERVER),
                               baselineSocket, replyFile.string()}});
    waitUntilServing(baselineSocket, std::chrono::seconds(10));

    ServiceHost service(options.text("service-dir", defaultServiceDir().string()), scratch.path());
    // Settle after the start-up exchange that proved it serves.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const MemoryFigures idle = memoryOf(service.pid());
    const int idleDescriptors = openDescriptorsOf(service.pid());
    const MemoryFigures baselineIdle = memoryOf(baseline.pid());
    report.note("idle service: " + describe(idle));
    report.note("idle baseline server: " + describe(baselineIdle));
    report.ratio("resident when idle", static_cast<double>(idle.rssKib),
                 static_cast<double>(baselineIdle.rssKib), "KiB");
    report.belowTarget("idle debug host resident", static_cast<double>(idle.rssKib) / 1024.0, 2.0,
                       "MiB");

    std::vector<SocketClient> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.emplace_back(service.socketPath());
    }
    // A descriptor for each connection served (32 of the 64 places). Idle connections are
    // watched by the accepting thread, not served by threads of their own.
    const MemoryFigures busy = settledAt(service.pid(), idleDescriptors + kConnections);
    report.note("with " + std::to_string(kConnections) + " idle connections: " + describe(busy));
    report.note("each idle connection: " +
                std::to_string((busy.rssKib - idle.rssKib) / kConnections) + " KiB resident");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "footprint: %s\n", e.what());
    return 1;
}
