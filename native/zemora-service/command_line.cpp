/*
 * Converts between a list of arguments and the single text of a command line. joinCommandLine()
 * writes each argument through quoteArgument(), and splitCommandLine() undoes that in one pass.
 * Both hold back a run of backslashes until the next character shows whether a quote follows.
 */
#include "command_line.h"

namespace zemora {

std::string quoteArgument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double before a quote (the escaped one or the closing one).
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string joinCommandLine(std::span<const std::string> arguments) {
    std::string line;
    for (const auto& argument : arguments) {
        // Empty only before the first argument, since even an empty one is written as "".
        if (!line.empty()) {
            line += ' ';
        }
        line += quoteArgument(argument);
    }
    return line;
}

// Both values are copied unescaped: a blank in sid would split it in two.
std::string repointedCommandLine(std::string_view program, std::string_view sid) {
    std::string line = "\"";
    line += program;
    line += "\" run ";
    line += sid;
    return line;
}

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    std::size_t backslashes = 0;
    for (const char c : commandLine) {
        if (c == '\\') {
            ++backslashes;
            inArgument = true;
            continue;
        }
        if (c == '"') {
            // Three backslashes and a quote give \" as text; two give one backslash, and the quote
            // opens or closes quoting.
            current.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) {
                current += '"';
            } else {
                quoted = !quoted;
            }
            backslashes = 0;
            // Set even if nothing follows, so that "" yields an empty argument.
            inArgument = true;
            continue;
        }
        current.append(backslashes, '\\');
        backslashes = 0;
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                // A moved-from string has an unspecified value.
                current.clear();
                inArgument = false;
            }
            continue;
        }
        current += c;
        inArgument = true;
    }
    // Backslashes at the very end precede no quote and stay as they are.
    current.append(backslashes, '\\');
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

}  // namespace zemora
