#pragma once

#include <chrono>
#include <vector>

namespace zemora::bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Nearest-rank percentile of the samples (p in 0..100); the samples are sorted in place.
double percentile(std::vector<double>& samples, double p);

}  // namespace zemora::bench
