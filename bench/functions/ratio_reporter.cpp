/*
 * Gathers CPU times while the benchmarks run and prints the service-to-baseline ratios after the
 * last one. ReportRuns files each time in times_ by case and side, and Finalize pairs the sides up
 * again.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace zemora::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred) {
            continue;
        }
        const std::string name = run.benchmark_name();
        // "drain X [service]/65" gives case "drain X" and side "service"; the argument suffix
        // after the bracket is dropped.
        const auto open = name.rfind(" [");
        const auto close = name.rfind(']');
        if (open == std::string::npos || close == std::string::npos || close < open) {
            continue;
        }
        // Nanoseconds per iteration, whatever unit the console shows.
        const double ns =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        // A repetition overwrites the time before it, so the last one counts.
        times_[name.substr(0, open)][name.substr(open + 2, close - open - 2)] = ns;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const auto& [what, sides] : times_) {
        const auto service = sides.find("service");
        const auto baseline = sides.find("baseline");
        // A case measured on one side only gets no ratio line.
        if (service == sides.end() || baseline == sides.end()) {
            continue;
        }
        std::printf("ratio  %s: %.2fx (%.0f ns vs baseline %.0f ns CPU per iteration)\n",
                    what.c_str(), service->second / baseline->second, service->second,
                    baseline->second);
    }
    std::fflush(stdout);
}

int runWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever remains is unrecognized and
    // stops the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zemora::bench
