#pragma once

#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "log.h"

namespace zemora {

// One console log line: "HH:MM:SS message\n", the time of day on the 24-hour clock.
std::string consoleLine(const std::tm& time, std::string_view message);

// A log function writing console lines to out, the time from now(). Each line is built
// whole and handed over in one write under a lock of the logger's own, so lines logged
// from several connections at once never mix.
Logf makeConsoleLogf(std::ostream& out, std::function<std::tm()> now);

// consoleLogf: the debug host's log function, local time, to standard output.
Logf consoleLogf();

}  // namespace zemora
