/*
 * Turns the program's arguments into one call of a Verbs callback and an exit status. dispatch()
 * picks the callback; the Status of a service tool goes through reportTool(), that of the debug
 * host straight to failed() if it is an error. fatal() stands apart and writes to stderr without
 * the streams passed in.
 */
#include "cli.h"

#include <cstdio>
#include <cstdlib>

#include "service_tools.h"

namespace zemora {
namespace {

int failed(std::ostream& err, const std::string& message) {
    err << message << '\n';
    err.flush();
    return 1;
}

int reportTool(const Status& result, std::string_view verb, std::string_view successLine,
               std::ostream& out, std::ostream& err) {
    if (!result) {
        return failed(err, std::string(verb) + ": " + result.error().text);
    }
    // Start and stop pass an empty line and so succeed silently.
    if (!successLine.empty()) {
        out << successLine << ' ' << kServiceName << '\n';
        out.flush();
    }
    return 0;
}

}  // namespace

std::string programName(std::string_view argv0) {
    const auto slash = argv0.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
}

void usage(std::string_view argv0, std::ostream& err) {
    err << "usage: " << programName(argv0) << " install|uninstall|start|stop|debug\n";
    err.flush();
}

int dispatch(std::span<const std::string> args, const Verbs& verbs, std::ostream& out,
             std::ostream& err) {
    // With no arguments at all there is no args[0] to read; the usage line then has an empty
    // program name.
    const std::string_view argv0 = args.empty() ? std::string_view() : args[0];
    if (args.size() < 2) {
        usage(argv0, err);
        return 2;
    }
    const std::string& verb = args[1];
    if (verb == "install") {
        return reportTool(verbs.install(), verb, "installed and started", out, err);
    }
    if (verb == "uninstall") {
        return reportTool(verbs.uninstall(), verb, "removed", out, err);
    }
    if (verb == "start" || verb == "stop") {
        return reportTool(verbs.control(verb), verb, "", out, err);
    }
    if (verb == "debug") {
        const auto ended = verbs.debug();
        // No verb is put in front: this message is already whole.
        return ended ? 0 : failed(err, ended.error().text);
    }
    usage(argv0, err);
    return 2;
}

void fatal(const std::string& message) {
    const std::string line = message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // _Exit flushes no stdio buffers and runs no destructors or atexit handlers, so pending output
    // is flushed here.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace zemora
