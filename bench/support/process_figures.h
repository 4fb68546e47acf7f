#pragma once

namespace zemora::bench {

// What the kernel reports about a live process's memory, in KiB, and its thread count.
struct MemoryFigures {
    long rssKib = 0;      // resident now
    long peakRssKib = 0;  // highest resident size since it started
    long anonKib = 0;     // resident anonymous memory (heap, stacks)
    long fileKib = 0;     // resident pages of mapped files (the program and its libraries)
    int threads = 0;
};

MemoryFigures memoryOf(int pid);

// Descriptors the process has open: its listening socket, its log and pipes, one per client
// connection it has taken up.
int openDescriptorsOf(int pid);

// User plus system CPU time the process has used so far, all its threads (ended ones too).
double cpuSecondsOf(int pid);

}  // namespace zemora::bench
