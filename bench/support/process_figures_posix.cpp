/*
 * Reads a process's figures from its directory under /proc, opening the entry afresh on each call,
 * so every result is a snapshot. The three functions share no state, and each throws when the
 * entry it needs cannot be opened.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <sstream>
#include <stdexcept>
#include <string>

#include "process_figures.h"

namespace zemora::bench {

MemoryFigures memoryOf(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) {
        throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    }
    MemoryFigures figures;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        // A line such as "VmRSS: 1234 kB" splits into key and value, and the unit is left unread;
        // a key that never turns up leaves its figure at 0.
        fields >> key >> value;
        if (key == "VmRSS:") {
            figures.rssKib = value;
        } else if (key == "VmHWM:") {
            figures.peakRssKib = value;
        } else if (key == "RssAnon:") {
            figures.anonKib = value;
        } else if (key == "RssFile:") {
            figures.fileKib = value;
        } else if (key == "Threads:") {
            figures.threads = static_cast<int>(value);
        }
    }
    return figures;
}

int openDescriptorsOf(int pid) {
    std::error_code error;
    const std::filesystem::directory_iterator entries("/proc/" + std::to_string(pid) + "/fd",
                                                      error);
    if (error) {
        throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    }
    // The directory holds one entry per descriptor, and the iterator skips the dot entries.
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

double cpuSecondsOf(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) {
        throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    }
    // The command name in parentheses may hold blanks; the fields are counted after it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number < 14; ++number) {
        // Eleven reads skip fields 3 to 13, leaving the stream at utime.
        fields >> field;
    }
    unsigned long long user = 0;
    unsigned long long system = 0;
    fields >> user >> system;
    // Both counts are in clock ticks: at 100 ticks a second, 200 user and 50 system ticks give 2.5
    // seconds.
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace zemora::bench
