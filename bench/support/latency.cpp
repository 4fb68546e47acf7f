/*
 * Sorts the caller's samples and picks one by rank, without interpolating.
 */
#include "latency.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zemora::bench {

double percentile(std::vector<double>& samples, double p) {
    if (samples.empty()) {
        throw std::invalid_argument("no samples");
    }
    std::sort(samples.begin(), samples.end());
    // Five samples at p 50 give 2.5, rounded up to rank 3, index 2; p 0 gives rank 0, which the
    // clamp lifts to 1.
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace zemora::bench
