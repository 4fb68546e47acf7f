// zemora-service: the service host when the service manager starts it, otherwise the tool
// behind the verbs install, uninstall, start, stop and the console host `debug`.

#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "console_log.h"
#include "debug_host.h"
#include "platform/service_session.h"
#include "service_host.h"
#include "service_tools.h"
#include "service_wiring.h"

int main(int argc, char** argv) {
    using namespace zemora;
    const std::vector<std::string> args(argv, argv + argc);

    const auto byServiceManager = platform::startedByServiceManager();
    if (!byServiceManager) {
        fatal("determining session type: " + byServiceManager.error().text);
    }
    if (*byServiceManager) {
        return runService(args);
    }
    ServiceTools tools(platformServiceToolsDeps());
    const Verbs verbs{
        .install = [&tools] { return tools.install(); },
        .uninstall = [&tools] { return tools.uninstall(); },
        .control = [&tools](const std::string& verb) { return tools.control(verb); },
        .debug = [] { return runDebugHost(consoleLogf()); },
    };
    return dispatch(args, verbs, std::cout, std::cerr);
}
