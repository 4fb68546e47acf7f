#pragma once

#include <string>

namespace zemora::bench {

// The instructions counted in one callgrind output file (its "summary:" or "totals:" line),
// 0 when the file cannot be read.
double callgrindInstructions(const std::string& path);

}  // namespace zemora::bench
