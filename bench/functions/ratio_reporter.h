#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zemora::bench {

// Console output as usual, then one ratio line per case: a benchmark named "CASE [service]"
// is divided by the one named "CASE [baseline]" of the same run, since only ratios carry
// over between runs on a shared machine. The functions run on one thread, so their CPU time
// per iteration is compared: it drifts less than wall time when other work loads the machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, std::map<std::string, double>> times_;  // case -> side -> ns
};

// Runs the registered benchmarks with the ratio reporter; the body of each main().
int runWithRatios(int argc, char** argv);

}  // namespace zemora::bench
