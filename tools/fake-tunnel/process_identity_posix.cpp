/*
 * Describes the running process in one line, from the kernel's status file for it. The file is
 * first gathered into a map from field name to comma-joined values, so the order of its lines does
 * not matter when the text is put together.
 */
#include <fstream>
#include <map>
#include <sstream>

#include "process_identity.h"

namespace fake_tunnel {

std::optional<std::string> processIdentity() {
    std::ifstream status("/proc/self/status");
    if (!status) {
        return std::nullopt;
    }
    std::map<std::string, std::string> fields;
    std::string line;
    while (std::getline(status, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::istringstream values(line.substr(colon + 1));
        std::string value;
        std::string joined;
        while (values >> value) {
            // Tabs and spaces become commas: four ids of 1000 are stored as "1000,1000,1000,1000",
            // from which first() returns "1000".
            joined += (joined.empty() ? "" : ",") + value;
        }
        fields[line.substr(0, colon)] = joined;
    }
    // The first of the real, effective, saved and file-system ids.
    const auto first = [&](const std::string& key) {
        // A field the kernel does not list is added here as an empty string, which leaves its
        // place in the line blank.
        const std::string& all = fields[key];
        return all.substr(0, all.find(','));
    };
    return "uid " + first("Uid") + " gid " + first("Gid") + " groups " +
           (fields["Groups"].empty() ? "none" : fields["Groups"]) + ", capabilities effective " +
           fields["CapEff"] + " permitted " + fields["CapPrm"] + " bounding " + fields["CapBnd"] +
           " ambient " + fields["CapAmb"] + ", no_new_privs " + fields["NoNewPrivs"];
}

}  // namespace fake_tunnel
