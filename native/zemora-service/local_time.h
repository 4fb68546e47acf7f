#pragma once

#include <chrono>
#include <ctime>

namespace zemora {

// The local calendar time of a moment. std::localtime hands out one shared buffer, so every
// call in the service goes through here, where a lock turns it into a copy.
std::tm localTime(std::chrono::system_clock::time_point when);

}  // namespace zemora
