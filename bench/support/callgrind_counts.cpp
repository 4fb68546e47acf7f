/*
 * Reads line by line and stops at the first line that opens with either key; stod takes only the
 * first number after it.
 */
#include "callgrind_counts.h"

#include <fstream>
#include <string_view>

namespace zemora::bench {

double callgrindInstructions(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        for (std::string_view key : {"summary:", "totals:"}) {
            if (line.rfind(key, 0) == 0) {
                return std::stod(line.substr(key.size()));
            }
        }
    }
    return 0;
}

}  // namespace zemora::bench
