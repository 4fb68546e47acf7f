#pragma once

#include <string_view>

namespace zemora::vocabulary {

// A file name inside the tunnel program's working directory (the state directory): one
// plain name of letters, digits, '.', '-' and '_', not "." or "..", no separator, no '$'
// (the program expands environment variables in what it takes as a path) and no name that
// Windows opens as a device (NUL, CON, COM1, …) whatever its extension.
bool isFileName(std::string_view value);

// An http:// or https:// address: what the program downloads or probes over the tunnel.
bool isWebAddress(std::string_view value);

// A DNS server's address in the program's older form: a host, or a URL of one of the
// network protocols (udp, tcp, tls, https, quic, h3). Other schemes (dhcp://, which reads
// the machine's leases, and the like) are refused.
bool isNetworkDnsAddress(std::string_view value);

// A route or DNS rule's kind: "default" or "logical".
bool isRuleType(std::string_view value);

}  // namespace zemora::vocabulary
