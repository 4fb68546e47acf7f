#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemora {

// Command lines of the service as the service manager keeps them, by the usual Windows
// rules: arguments separated by blanks; an argument with a blank, tab, line break or double
// quote in it (or an empty one) is put in double quotes, a double quote inside is escaped
// with a backslash, and backslashes are doubled only where they precede a double quote.

// One argument, quoted only where needed.
std::string quoteArgument(std::string_view argument);

// The arguments (program first), each quoted only where needed, separated by blanks.
std::string joinCommandLine(std::span<const std::string> arguments);

// The command line install writes when it re-points an existing service:
// "<program>" run <sid>, the program always in double quotes.
std::string repointedCommandLine(std::string_view program, std::string_view sid);

// The arguments of a command line read back by the same rules (the inverse of
// joinCommandLine).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

}  // namespace zemora
