#pragma once

#include <string>

namespace zemora::bench {

// Prints a benchmark's figures and its verdicts in the one format scripts/bench collects:
// every verdict line starts with "MET" or "MISSED".
class Report {
public:
    explicit Report(const std::string& title);

    // An informational figure, no target.
    void note(const std::string& text);
    // measured / baseline must not exceed limit.
    void ratioTarget(const std::string& what, double measured, double baseline,
                     const std::string& unit, double limit);
    // An informational ratio, no target.
    void ratio(const std::string& what, double measured, double baseline, const std::string& unit);
    // measured must stay below limit.
    void belowTarget(const std::string& what, double measured, double limit,
                     const std::string& unit);
    // A condition that must hold.
    void mustHold(const std::string& what, bool held);

    int missed() const { return missed_; }

private:
    void verdict(bool met, const std::string& text);
    int missed_ = 0;
};

}  // namespace zemora::bench
