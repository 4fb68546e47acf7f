// A start with the largest configuration a request may carry (the request line is 4 MiB),
// timed from the request's first byte to the reply, with a stand-in tunnel that exits at
// once; against writing the same bytes to a file in the same directory. The two alternate,
// and each start waits until the previous tunnel has ended so that the tunnel's own work
// does not overlap the next measurement.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "latency.h"
#include "options.h"
#include "process_figures.h"
#include "report.h"
#include "scratch_dir.h"
#include "service_host.h"
#include "socket_client.h"
#include "tunnel_configs.h"

using namespace zemora::bench;

namespace {

constexpr std::size_t kLineLimit = 4 * 1024 * 1024;

double timedStart(const std::string& socket, const std::string& request) {
    SocketClient client(socket);
    const auto begin = Clock::now();
    client.send(request);
    const std::string reply = client.readLine();
    const double us = microsecondsSince(begin);
    if (reply.rfind("{\"ok\":true", 0) != 0) {
        throw std::runtime_error("start failed: " + reply);
    }
    return us;
}

void waitTunnelEnded(const std::string& socket) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (roundTrip(socket, kStatusRequest).find("\"running\":false") != std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("the stand-in tunnel did not exit");
}

double threadCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double timedFileWrite(const std::string& path, const std::string& bytes) {
    const auto begin = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::system_category(), "opening " + path);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            throw std::system_error(errno, std::system_category(), "writing " + path);
        }
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
    return microsecondsSince(begin);
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options(argc, argv);
    const int rounds = static_cast<int>(options.number("rounds", 40));
    Report report("Start with a 4 MiB configuration (request line at the 4 MiB limit)");

    ScratchDir scratch;
    ServiceHost service(options.text("service-dir", defaultServiceDir().string()), scratch.path());
    const std::string config = exitingTunnelConfig(kLineLimit - startRequestOverhead());
    const std::string request = startRequest(config);
    report.note("configuration " + std::to_string(config.size()) + " bytes, request line " +
                std::to_string(request.size()) + " bytes");
    const std::string baselineFile = (service.stateDir() / "baseline.json").string();

    // The first start creates the state directory; it and one file write warm up.
    timedStart(service.socketPath(), request);
    waitTunnelEnded(service.socketPath());
    timedFileWrite(baselineFile, config);

    std::vector<double> starts;
    std::vector<double> writes;
    double serviceCpu = 0;
    double writeCpu = 0;
    for (int round = 0; round < rounds; ++round) {
        const double serviceCpuBefore = cpuSecondsOf(service.pid());
        starts.push_back(timedStart(service.socketPath(), request));
        serviceCpu += cpuSecondsOf(service.pid()) - serviceCpuBefore;
        waitTunnelEnded(service.socketPath());
        const double writeCpuBefore = threadCpuSeconds();
        writes.push_back(timedFileWrite(baselineFile, config));
        writeCpu += threadCpuSeconds() - writeCpuBefore;
    }
    report.note(std::to_string(rounds) + " starts and as many file writes");
    // CPU time drifts less with the machine's load than wall time does.
    report.ratio("CPU per start (service process)", serviceCpu * 1e6 / rounds,
                 writeCpu * 1e6 / rounds, "us");
    report.ratioTarget("start p50", percentile(starts, 50), percentile(writes, 50), "us", 3.0);
    report.ratio("start p90", percentile(starts, 90), percentile(writes, 90), "us");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "start-config: %s\n", e.what());
    return 1;
}
