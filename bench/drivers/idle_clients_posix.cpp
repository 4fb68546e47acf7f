// Many clients that connect and never send, then a normal client asks for the status: it
// must still be answered. Measured against status exchanges with no idle client in the same
// run, with what each idle connection costs the service.
//
//   --clients=N          idle connections (1000)
//   --service-nofile=N   the service's soft limit of open files (default: this driver's,
//                        raised to its hard limit); 1024 is what a system service gets by
//                        default

#include <sys/resource.h>

#include <algorithm>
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

using namespace zemora::bench;

namespace {

constexpr int kExchanges = 300;
// The service's ConnectionLimits::maxConnections.
constexpr int kServedAtOnce = 64;
constexpr auto kReplyTimeout = std::chrono::seconds(10);

void setOpenFileLimit(rlim_t soft) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        throw std::system_error(errno, std::system_category(), "setrlimit");
    }
}

rlim_t hardOpenFileLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_max;
}

// Status exchanges, each with a time limit; the microseconds of each.
std::vector<double> statusTimes(const std::string& socket, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto begin = Clock::now();
        const std::string reply = roundTrip(socket, kStatusRequest, kReplyTimeout);
        times.push_back(microsecondsSince(begin));
        if (reply.rfind("{\"ok\":true", 0) != 0) {
            throw std::runtime_error("status failed: " + reply);
        }
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options(argc, argv);
    const int clients = static_cast<int>(options.number("clients", 1000));
    const auto serviceLimit = static_cast<rlim_t>(options.number("service-nofile", 0));
    Report report(std::to_string(clients) + " idle clients" +
                  (serviceLimit != 0
                       ? ", service limited to " + std::to_string(serviceLimit) + " open files"
                       : ""));

    ScratchDir scratch;
    // The service inherits this process's limit at its start.
    setOpenFileLimit(serviceLimit != 0 ? serviceLimit : hardOpenFileLimit());
    ServiceHost service(options.text("service-dir", defaultServiceDir().string()), scratch.path());
    setOpenFileLimit(hardOpenFileLimit());
    if (hardOpenFileLimit() < static_cast<rlim_t>(clients) + 64) {
        throw std::runtime_error("the hard limit of open files is too low for the clients");
    }

    std::vector<double> quiet = statusTimes(service.socketPath(), kExchanges);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const MemoryFigures before = memoryOf(service.pid());
    const int descriptorsBefore = openDescriptorsOf(service.pid());

    const auto connecting = Clock::now();
    std::vector<SocketClient> idle;
    idle.reserve(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i) {
        idle.emplace_back(service.socketPath());
    }
    const double connectMs = microsecondsSince(connecting) / 1000;
    // The service keeps up to kServedAtOnce connections; beyond them a newcomer takes the
    // place of the longest idle one, which is closed. Give it time to take up every client: it
    // then holds a descriptor for each one it keeps and has closed all the others.
    const int served = std::min(clients, kServedAtOnce);
    const auto takenUp = [&] {
        if (openDescriptorsOf(service.pid()) < descriptorsBefore + served) {
            return false;
        }
        const auto closed = std::count_if(idle.begin(), idle.end(),
                                          [](const SocketClient& c) { return c.closedByServer(); });
        return closed >= clients - served;
    };
    for (int tries = 0; tries < 200 && !takenUp(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    MemoryFigures loaded = memoryOf(service.pid());
    report.note("connected " + std::to_string(clients) + " idle clients in " +
                std::to_string(static_cast<int>(connectMs)) + " ms, all taken up after " +
                std::to_string(static_cast<int>(microsecondsSince(connecting) / 1000)) +
                " ms; the service runs " + std::to_string(loaded.threads) + " threads (" +
                std::to_string(before.threads) + " before)");

    std::vector<double> busy;
    bool answered = true;
    try {
        busy = statusTimes(service.socketPath(), kExchanges);
    } catch (const std::exception& e) {
        answered = false;
        report.note(std::string("status with idle clients: ") + e.what());
    }
    loaded = memoryOf(service.pid());
    report.mustHold("status answered with " + std::to_string(clients) + " idle clients open",
                    answered);
    if (answered) {
        report.ratio("status p50 with idle clients", percentile(busy, 50), percentile(quiet, 50),
                     "us");
        report.ratio("status p99 with idle clients", percentile(busy, 99), percentile(quiet, 99),
                     "us");
    }
    report.note("resident: " + std::to_string(before.rssKib) + " KiB before, " +
                std::to_string(loaded.rssKib) + " KiB with the idle clients = " +
                std::to_string((loaded.rssKib - before.rssKib) * 1024 / clients) +
                " bytes per idle connection");
    const double cpuBefore = cpuSecondsOf(service.pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    report.note("service CPU while the idle clients wait: " +
                std::to_string(cpuSecondsOf(service.pid()) - cpuBefore) + " s per second");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "idle-clients: %s\n", e.what());
    return 1;
}
