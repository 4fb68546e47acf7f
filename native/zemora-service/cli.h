#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "error.h"

namespace zemora {

// What each verb of the command line runs. main wires the service tools and the debug host;
// tests hand in their own.
struct Verbs {
    std::function<Status()> install;
    std::function<Status()> uninstall;
    std::function<Status(const std::string& verb)> control;
    // Runs the debug host; it returns only when it cannot go on, with the whole message.
    std::function<Status()> debug;
};

// The last element of the program path, split at / or \ ("zemora-service.exe").
std::string programName(std::string_view argv0);

// Writes "usage: <program> install|uninstall|start|stop|debug\n" to err.
void usage(std::string_view argv0, std::ostream& err);

// Runs the verb in args[1] (args[0] is the program path) and returns the exit status: 0 on
// success, 1 after a failure (its message on err), 2 after the usage line. Verbs match
// exactly; "run" is only for the service manager and is not one.
int dispatch(std::span<const std::string> args, const Verbs& verbs, std::ostream& out,
             std::ostream& err);

// Writes message and a line feed to standard error and ends the process with status 1 at
// once: nothing pending runs after it (no tunnel is stopped by it).
[[noreturn]] void fatal(const std::string& message);

}  // namespace zemora
