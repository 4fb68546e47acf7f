#pragma once

#include <functional>

namespace zemora::devbackend {

// Calls stop once, on a thread of its own, when the process is asked to end (SIGINT or
// SIGTERM). Must run before any other thread starts, so that every thread leaves those
// signals to the waiting one.
void onTerminationSignal(std::function<void()> stop);

}  // namespace zemora::devbackend
