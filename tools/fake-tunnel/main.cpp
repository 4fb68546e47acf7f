// The stand-in tunnel program: `fake-tunnel run -c FILE -D DIR`. It checks that FILE holds
// JSON, announces itself on both output streams and runs until it is killed, unless the
// "fake" object of the configuration asks for something else (README.md).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fake_options.h"
#include "process_identity.h"
#include "stdio_setup.h"

namespace fake_tunnel {
namespace {

// Reads the command line and the JSON configuration, prints the start-up lines and then carries
// out what the options ask in a fixed order: marker file, invalid bytes, plain lines, long line,
// flood, timed exit. Failed checks before the start-up lines end the process with a message on
// stderr, with status 2 for bad usage and 1 for the rest. main calls prepareStdio before anything
// is written, and run never returns: it quits or sleeps until killed.
struct Arguments {
    std::string config;
    std::string directory;
};

// Takes flag and value pairs in either order; a repeated flag keeps its last value.
bool parseArguments(const std::vector<std::string>& args, Arguments& out) {
    if (args.empty() || args[0] != "run") {
        return false;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A flag needs a value after it: for "run -c", i is 1 and the size 2, so the line is
        // refused.
        if (i + 1 >= args.size()) {
            return false;
        }
        if (args[i] == "-c") {
            // Steps onto the value; the loop's own increment then moves to the next flag.
            out.config = args[++i];
        } else if (args[i] == "-D") {
            out.directory = args[++i];
        } else {
            return false;
        }
    }
    return !out.config.empty() && !out.directory.empty();
}

// std::exit does not destroy the callers' local objects, so a file stream still open in one of
// them would lose its buffered text.
[[noreturn]] void quit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

[[noreturn]] void failWith(const std::string& message, int code) {
    const std::string text = "fake-tunnel: " + message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    quit(code);
}

// Writes the whole text and flushes; a reader that went away is not an error here.
bool emit(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Flushes even after a short write. A write into the buffer can succeed with the reader gone,
    // and the flush is where that shows.
    return std::fflush(stream) == 0 && written;
}

class Output {
public:
    explicit Output(bool crlf) : ending_(crlf ? "\r\n" : "\n") {}
    bool out(std::string_view line) const { return emit(stdout, std::string(line) + ending_); }
    bool err(std::string_view line) const { return emit(stderr, std::string(line) + ending_); }
    bool to(bool toStderr, std::string_view line) const { return toStderr ? err(line) : out(line); }

private:
    std::string ending_;
};

// Sends even lines to stdout and odd ones to stderr; once one stream fails, the other takes all
// the lines, and the loop ends early when both have failed.
void flood(const Output& output, std::uint64_t total) {
    bool stdoutOpen = true;
    bool stderrOpen = true;
    std::uint64_t written = 0;
    for (std::uint64_t n = 0; written < total && (stdoutOpen || stderrOpen); ++n) {
        std::string line = "flood " + std::to_string(n) + " ";
        line.append(48, 'f');
        written += line.size() + 1;
        if (n % 2 == 0 && stdoutOpen) {
            stdoutOpen = output.out(line);
        } else if (stderrOpen) {
            stderrOpen = output.err(line);
        } else {
            // Reached for an odd line with stderr closed; the loop condition then guarantees that
            // stdout is open.
            stdoutOpen = output.out(line);
        }
    }
}

int run(const std::vector<std::string>& args) {
    Arguments arguments;
    if (!parseArguments(args, arguments)) {
        failWith("usage: fake-tunnel run -c FILE -D DIR", 2);
    }
    std::ifstream file(std::filesystem::u8path(arguments.config), std::ios::binary);
    if (!file) {
        failWith("cannot read config " + arguments.config, 1);
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The false turns exceptions off, so bad text comes back as a discarded value.
    const auto config = nlohmann::json::parse(bytes, nullptr, false);
    if (config.is_discarded()) {
        failWith("config " + arguments.config + " is not valid JSON", 1);
    }
    std::string error;
    const auto options = readFakeOptions(config, error);
    if (!options) {
        failWith("config " + arguments.config + ": " + error, 1);
    }
    const auto directory = std::filesystem::u8path(arguments.directory);
    std::error_code ec;
    // With `ec` a failed lookup does not throw and counts as no directory.
    if (!std::filesystem::is_directory(directory, ec)) {
        failWith("working directory " + arguments.directory + " does not exist", 1);
    }

    const Output output(options->crlf);
    output.out("fake-tunnel: started");
    output.out("fake-tunnel: config " + arguments.config);
    if (const auto identity = processIdentity()) {
        output.out("fake-tunnel: runs as " + *identity);
    }
    output.err("fake-tunnel: working directory " + arguments.directory);
    output.err("fake-tunnel: running until killed");

    // Truncated on each start, so it lists the arguments of the latest run, one per line and
    // without the program name. The block closes the file before any later quit().
    if (!options->marker.empty()) {
        std::ofstream marker(directory / std::filesystem::u8path(options->marker),
                             std::ios::binary | std::ios::trunc);
        for (const auto& arg : args) {
            marker << arg << '\n';
        }
    }
    if (options->nonUtf8) {
        // 0xff and 0xfe never occur in UTF-8, and 0xc3 needs a continuation byte where "(" stands.
        output.out(std::string("fake-tunnel: bytes \xff\xfe and \xc3( end"));
    }
    for (int i = 1; i <= options->lines; ++i) {
        output.to(options->toStderr,
                  options->numbered ? options->line + " " + std::to_string(i) : options->line);
    }
    if (options->longLine > 0) {
        output.out(std::string(options->longLine, 'x'));
        output.out("fake-tunnel: after the long line");
    }
    if (options->floodBytes > 0) {
        flood(output, options->floodBytes);
        if (options->exitAfterFlood) {
            quit(options->exitCode);
        }
    }
    // A value of 0 exits at once, while an absent one leads to the endless sleep below.
    if (options->exitAfterMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(*options->exitAfterMs));
        quit(options->exitCode);
    }
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

}  // namespace
}  // namespace fake_tunnel

int main(int argc, char** argv) {
    fake_tunnel::prepareStdio();
    return fake_tunnel::run(std::vector<std::string>(argv + 1, argv + argc));
}
