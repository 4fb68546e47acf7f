// The stand-in tunnel floods its two output streams with short lines, then exits. Measured:
// the CPU time the service spends draining them into its log ring, and its peak resident
// memory; against `cat` draining the same flood (one cat per stream, into /dev/null).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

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

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

struct Drained {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long peakRssKib = 0;
};

bool tunnelRunning(const std::string& socket) {
    return roundTrip(socket, kStatusRequest).find("\"running\":true") != std::string::npos;
}

// Waits until the tunnel has ended and the service is back to `idleThreads` threads: both
// drains have reached the end of their streams.
void waitDrained(const ServiceHost& service, int idleThreads) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (memoryOf(service.pid()).threads <= idleThreads &&
            !tunnelRunning(service.socketPath())) {
            return;
        }
    }
}

Drained serviceDrain(const ServiceHost& service, std::uint64_t bytes) {
    // A first short run creates the state directory and the service's launcher thread, so
    // that the thread count it settles at marks "nothing is draining".
    startTunnel(service.socketPath(), floodingTunnelConfig(1));
    while (tunnelRunning(service.socketPath())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int idleThreads = memoryOf(service.pid()).threads;

    const double cpuBefore = cpuSecondsOf(service.pid());
    const auto begin = Clock::now();
    startTunnel(service.socketPath(), floodingTunnelConfig(bytes));
    waitDrained(service, idleThreads);
    return {.cpuSeconds = cpuSecondsOf(service.pid()) - cpuBefore,
            .wallSeconds = microsecondsSince(begin) / 1e6,
            .peakRssKib = memoryOf(service.pid()).peakRssKib};
}

struct PipeEnds {
    int read;
    int write;
};

PipeEnds makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::system_category(), "pipe");
    }
    return {ends[0], ends[1]};
}

Drained catDrain(const std::filesystem::path& tunnel, const std::filesystem::path& scratch,
                 std::uint64_t bytes) {
    const auto configFile = scratch / "flood.json";
    std::ofstream(configFile, std::ios::binary) << floodingTunnelConfig(bytes);
    const auto workDir = scratch / "cat-run";
    std::filesystem::create_directories(workDir);

    const PipeEnds out = makePipe();
    const PipeEnds err = makePipe();
    const auto begin = Clock::now();
    Process catOut({.argv = {"cat"}, .stdinFd = out.read});
    Process catErr({.argv = {"cat"}, .stdinFd = err.read});
    Process flood(
        {.argv = {tunnel.string(), "run", "-c", configFile.string(), "-D", workDir.string()},
         .stdoutFd = out.write,
         .stderrFd = err.write});
    for (const int fd : {out.read, out.write, err.read, err.write}) {
        ::close(fd);
    }
    flood.wait();
    const Ended first = catOut.wait();
    const Ended second = catErr.wait();
    return {.cpuSeconds = first.cpuSeconds + second.cpuSeconds,
            .wallSeconds = microsecondsSince(begin) / 1e6,
            .peakRssKib = std::max(first.peakRssKib, second.peakRssKib)};
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options(argc, argv);
    const auto bytes = static_cast<std::uint64_t>(options.number("bytes", 1LL << 30));
    const std::filesystem::path serviceDir =
        options.text("service-dir", defaultServiceDir().string());
    Report report("Output drain (" + std::to_string(bytes >> 20) + " MiB of short lines)");

    ScratchDir scratch;
    Drained service;
    {
        ServiceHost host(serviceDir, scratch.path());
        service = serviceDrain(host, bytes);
    }
    const Drained cat = catDrain(serviceDir / "sing-box", scratch.path(), bytes);

    const double gib = static_cast<double>(bytes) / kGiB;
    report.note("wall time: service " + std::to_string(service.wallSeconds) + " s, cat " +
                std::to_string(cat.wallSeconds) + " s");
    report.ratioTarget("CPU per GiB drained", service.cpuSeconds / gib, cat.cpuSeconds / gib, "s",
                       2.0);
    report.note("cat's peak memory: " + std::to_string(cat.peakRssKib) + " KiB per cat");
    report.belowTarget("service peak memory while draining",
                       static_cast<double>(service.peakRssKib) / 1024.0, 8.0, "MiB");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "output-drain: %s\n", e.what());
    return 1;
}
