// The update check's digest: SHA-256 of a 100 MB installer, read through the installer pin
// and hashed the way the app checks a download, against `sha256sum` on the same file. Both
// read from the page cache (the file is read once before), and each side's best of several
// runs is taken.
//
//   app-digest [--megabytes=100] [--runs=5]

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "options.h"
#include "report.h"
#include "scratch_dir.h"
#include "state/installer_file_pin.h"
#include "state/sha256_digest.h"

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The app's own check: the pinned file read in the update holder's pieces.
std::string appDigest(const std::filesystem::path& path) {
    InstallerFilePin pin(path);
    Sha256Digest digest;
    std::vector<char> buffer(256 * 1024);
    while (const std::size_t count = pin.read(buffer)) {
        digest.add(std::span<const char>(buffer.data(), count));
    }
    return digest.hex();
}

// sha256sum on the file, its output thrown away; the wall time of the whole process.
double sha256sumMs(const std::filesystem::path& path) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execlp("sha256sum", "sha256sum", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double elapsed = msSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const zemora::bench::Options options(argc, argv);
    const long long megabytes = options.number("megabytes", 100);
    const int runs = int(options.number("runs", 5));

    const zemora::bench::ScratchDir scratch;
    const std::filesystem::path file = scratch.path() / "zemora-update-1.exe";
    {
        std::mt19937_64 random(42);
        std::ofstream out(file, std::ios::binary);
        std::array<std::uint64_t, 8192> block{};
        for (long long written = 0; written < megabytes * 1000 * 1000;
             written += std::streamsize(sizeof block)) {
            for (auto& word : block) {
                word = random();
            }
            out.write(reinterpret_cast<const char*>(block.data()), sizeof block);
        }
    }
    appDigest(file);  // into the page cache

    double bestApp = 1e12;
    double bestTool = 1e12;
    bool allRan = true;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        appDigest(file);
        bestApp = std::min(bestApp, msSince(start));
        const double tool = sha256sumMs(file);
        allRan = allRan && tool >= 0;
        if (tool >= 0) {
            bestTool = std::min(bestTool, tool);
        }
    }
    zemora::bench::Report report("Update digest (" + std::to_string(megabytes) + " MB, best of " +
                                 std::to_string(runs) + ")");
    report.mustHold("sha256sum ran", allRan);
    report.ratioTarget("SHA-256 of the installer vs sha256sum", bestApp, bestTool, "ms", 1.1);
    // A missed target is a verdict in the report, not a failure to run.
    return 0;
}
