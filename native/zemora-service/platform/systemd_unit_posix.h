#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service_manager.h"

namespace zemora::platform {

// The unit file name of a service: its name in lower case, with a hyphen where a lower-case
// letter meets an upper-case one, and ".service" ("ZemoraVPN" gives "zemora-vpn.service").
std::string unitFileName(std::string_view serviceName);

// One word of an ExecStart= line: in double quotes only where needed (blanks, quotes,
// backslashes, or empty), with systemd's specifier and variable characters (% and $)
// doubled so that they stay literal.
std::string systemdWord(std::string_view word);

// The words of an ExecStart= value (the inverse of systemdWord, and ordinary hand-written
// lines: double or single quotes, backslash escapes, %% and $$).
std::vector<std::string> systemdWords(std::string_view value);

// The ExecStart= value for a command line given by Windows rules, and back.
std::string execStartFor(std::string_view commandLine);
std::string commandLineOfExecStart(std::string_view execStart);

// The whole unit file of a new registration.
std::string unitFileText(const ServiceSettings& settings);

// The value of the first "key=" line in the unit's [section], if any.
std::optional<std::string> unitValue(std::string_view unitText, std::string_view section,
                                     std::string_view key);

// The unit with the ExecStart= line of its [Service] section replaced where it stands by
// one carrying execStart (further ExecStart= lines go: a simple service runs one command);
// every other line stays as it is. A unit without one gets it at the start of its
// [Service] section, or in a new section at the end.
std::string withExecStart(std::string_view unitText, std::string_view execStart);

}  // namespace zemora::platform
