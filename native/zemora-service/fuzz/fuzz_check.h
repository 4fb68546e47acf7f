#pragma once

#include <cstdio>
#include <cstdlib>

// A check of a fuzz target: a failure prints what disagreed and aborts, which libFuzzer
// reports with the input that caused it.
#define ZEMORA_FUZZ_CHECK(condition, what)                                          \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
            std::abort();                                                           \
        }                                                                           \
    } while (false)
