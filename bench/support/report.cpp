/*
 * Formats figures into lines on standard output and counts the verdicts that failed. The methods
 * with a target or condition pass the outcome and its text to verdict(), the one place where
 * missed_ grows; informational figures go through note() and leave it alone. Each line is flushed
 * at once, so it is out even if the benchmark dies later.
 */
#include "report.h"

#include <cstdio>

namespace zemora::bench {
namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Three significant digits: 1234.5 with the unit ms becomes "1.23e+03 ms".
std::string quantity(double value, const std::string& unit) {
    return format("%.3g", value) + " " + unit;
}

}  // namespace

Report::Report(const std::string& title) {
    std::printf("\n== %s\n", title.c_str());
    std::fflush(stdout);
}

void Report::note(const std::string& text) {
    std::printf("   %s\n", text.c_str());
    std::fflush(stdout);
}

void Report::ratio(const std::string& what, double measured, double baseline,
                   const std::string& unit) {
    note(what + ": " + quantity(measured, unit) + " vs baseline " + quantity(baseline, unit) +
         " = " + format("%.2f", measured / baseline) + "x");
}

void Report::ratioTarget(const std::string& what, double measured, double baseline,
                         const std::string& unit, double limit) {
    const double ratio = measured / baseline;
    // The unrounded ratio is compared: 1.504 against a limit of 1.5 prints as 1.50x yet is MISSED.
    // Zero over zero gives NaN, which compares false and so is MISSED too.
    verdict(ratio <= limit, what + ": " + quantity(measured, unit) + " vs baseline " +
                                quantity(baseline, unit) + " = " + format("%.2f", ratio) +
                                "x (target <= " + format("%g", limit) + "x)");
}

void Report::belowTarget(const std::string& what, double measured, double limit,
                         const std::string& unit) {
    verdict(measured < limit,
            what + ": " + quantity(measured, unit) + " (target < " + quantity(limit, unit) + ")");
}

void Report::mustHold(const std::string& what, bool held) {
    verdict(held, what);
}

void Report::verdict(bool met, const std::string& text) {
    if (!met) {
        ++missed_;
    }
    std::printf("%-7s%s\n", met ? "MET" : "MISSED", text.c_str());
    std::fflush(stdout);
}

}  // namespace zemora::bench
