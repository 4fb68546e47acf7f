/*
 * Reads whole files and cuts text into lines for tests. Binary mode keeps carriage returns as
 * stored; the splitting drops them.
 */
#include "support/file_text.h"

#include <fstream>
#include <sstream>

namespace zemora::test {

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// "a\r\nb" gives "a" and "b"; "a\n" gives just "a", because nothing is left after the last line
// feed.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace zemora::test
