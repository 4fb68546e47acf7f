// The vocabulary of a client tunnel configuration, as the backend composes it: every section,
// type and key that the service lets through to the tunnel program, and what each value may
// be. Whatever is not written here is refused. Nothing in it names a file of the program's
// (no log output, no cache file, no local rule set, no certificate or key file), opens a
// listener (the one inbound is the tun device), runs a program, or reaches the program's
// controls; rule sets are downloaded through the tunnel and kept in memory.
#include "config_vocabulary.h"

#include <algorithm>

#include "config_value_rules.h"

namespace zemora::vocabulary {
namespace {

using enum Shape;

// --- TLS of a client connection, and what travels inside it ------------------------------

constexpr Key kUtlsKeys[] = {{"enabled", Scalar}, {"fingerprint", Scalar}};
constexpr Section kUtls{"utls", kUtlsKeys};

constexpr Key kRealityKeys[] = {{"enabled", Scalar}, {"public_key", Scalar}, {"short_id", Scalar}};
constexpr Section kReality{"reality", kRealityKeys};

// ECH's configuration is given inline (config), never as a file.
constexpr Key kEchKeys[] = {{"enabled", Scalar},
                            {"config", Scalars},
                            {"pq_signature_schemes_enabled", Scalar},
                            {"dynamic_record_sizing_disabled", Scalar}};
constexpr Section kEch{"ech", kEchKeys};

// A pinned certificate is given inline (certificate), never as a file.
constexpr Key kTlsKeys[] = {
    {"enabled", Scalar},
    {"disable_sni", Scalar},
    {"server_name", Scalar},
    {"insecure", Scalar},
    {"alpn", Scalars},
    {"min_version", Scalar},
    {"max_version", Scalar},
    {"cipher_suites", Scalars},
    {"certificate", Scalars},
    {"utls", Object, &kUtls},
    {"reality", Object, &kReality},
    {"ech", Object, &kEch},
};
constexpr Section kTls{"tls", kTlsKeys};

constexpr Key kBrutalKeys[] = {{"enabled", Scalar}, {"up_mbps", Scalar}, {"down_mbps", Scalar}};
constexpr Section kBrutal{"brutal", kBrutalKeys};

constexpr Key kMultiplexKeys[] = {
    {"enabled", Scalar},          {"protocol", Scalar},    {"max_connections", Scalar},
    {"min_streams", Scalar},      {"max_streams", Scalar}, {"padding", Scalar},
    {"brutal", Object, &kBrutal},
};
constexpr Section kMultiplex{"multiplex", kMultiplexKeys};

// path is the HTTP path of the request here.
constexpr Key kTransportKeys[] = {
    {"type", Scalar},
    {"host", Scalars},
    {"path", Scalar},
    {"method", Scalar},
    {"headers", Map},
    {"idle_timeout", Scalar},
    {"ping_timeout", Scalar},
    {"max_early_data", Scalar},
    {"early_data_header_name", Scalar},
    {"service_name", Scalar},
    {"permit_without_stream", Scalar},
};
constexpr Type kTransportTypes[] = {
    {"http", "host path method headers idle_timeout ping_timeout"},
    {"ws", "path headers max_early_data early_data_header_name"},
    {"quic", ""},
    {"grpc", "service_name idle_timeout ping_timeout permit_without_stream"},
    {"httpupgrade", "host path headers"},
};
constexpr Section kTransport{"transport", kTransportKeys, kTransportTypes, "type"};

constexpr Key kObfsKeys[] = {{"type", Scalar}, {"password", Scalar}};
constexpr Section kObfs{"obfs", kObfsKeys};

// --- outbounds: the client types that move traffic, and direct, block, dns, selector, urltest

constexpr Key kOutboundKeys[] = {
    {"type", Scalar},
    {"tag", Scalar},
    {"server", Scalar},
    {"server_port", Scalar},
    {"server_ports", Scalars},
    {"hop_interval", Scalar},
    {"uuid", Scalar},
    {"flow", Scalar},
    {"security", Scalar},
    {"alter_id", Scalar},
    {"global_padding", Scalar},
    {"authenticated_length", Scalar},
    {"network", Scalars},
    {"packet_encoding", Scalar},
    {"method", Scalar},
    {"username", Scalar},
    {"password", Scalar},
    {"version", Scalar},
    {"path", Scalar},
    {"headers", Map},
    {"up_mbps", Scalar},
    {"down_mbps", Scalar},
    {"obfs", Object, &kObfs},
    {"congestion_control", Scalar},
    {"udp_relay_mode", Scalar},
    {"udp_over_stream", Scalar},
    {"zero_rtt_handshake", Scalar},
    {"heartbeat", Scalar},
    {"idle_session_check_interval", Scalar},
    {"idle_session_timeout", Scalar},
    {"min_idle_session", Scalar},
    {"tls", Object, &kTls},
    {"transport", Object, &kTransport},
    {"multiplex", Object, &kMultiplex},
    {"outbounds", Scalars},
    {"default", Scalar},
    {"url", Scalar, nullptr, &isWebAddress},
    {"interval", Scalar},
    {"tolerance", Scalar},
    {"idle_timeout", Scalar},
    {"interrupt_exist_connections", Scalar},
    {"detour", Scalar},
    {"connect_timeout", Scalar},
    {"tcp_fast_open", Scalar},
    {"tcp_multi_path", Scalar},
    {"udp_fragment", Scalar},
    {"domain_strategy", Scalar},
    {"fallback_delay", Scalar},
    {"domain_resolver", Scalar},
};
constexpr Type kOutboundTypes[] = {
    {"direct", "", true},
    {"block", ""},
    {"dns", ""},
    {"selector", "outbounds default interrupt_exist_connections"},
    {"urltest", "outbounds url interval tolerance idle_timeout interrupt_exist_connections"},
    {"vless", "server server_port uuid flow network packet_encoding tls transport multiplex", true},
    {"vmess",
     "server server_port uuid security alter_id global_padding authenticated_length network "
     "packet_encoding tls transport multiplex",
     true},
    {"trojan", "server server_port password network tls transport multiplex", true},
    {"shadowsocks", "server server_port method password network multiplex", true},
    {"hysteria2",
     "server server_port server_ports hop_interval up_mbps down_mbps obfs password network tls",
     true},
    {"tuic",
     "server server_port uuid password congestion_control udp_relay_mode udp_over_stream "
     "zero_rtt_handshake heartbeat network tls",
     true},
    {"socks", "server server_port version username password network", true},
    {"http", "server server_port username password path headers tls", true},
    {"shadowtls", "server server_port version password tls", true},
    {"anytls",
     "server server_port password idle_session_check_interval idle_session_timeout "
     "min_idle_session tls",
     true},
};
constexpr Section kOutbound{"outbounds", kOutboundKeys, kOutboundTypes, "type tag"};

// --- the one inbound: the tun device ---------------------------------------------------

constexpr Key kInboundKeys[] = {
    {"type", Scalar},
    {"tag", Scalar},
    {"interface_name", Scalar},
    {"address", Scalars},
    {"inet4_address", Scalars},
    {"inet6_address", Scalars},
    {"mtu", Scalar},
    {"auto_route", Scalar},
    {"strict_route", Scalar},
    {"route_address", Scalars},
    {"route_exclude_address", Scalars},
    {"inet4_route_address", Scalars},
    {"inet6_route_address", Scalars},
    {"endpoint_independent_nat", Scalar},
    {"udp_timeout", Scalar},
    {"stack", Scalar},
    {"sniff", Scalar},
    {"sniff_override_destination", Scalar},
    {"sniff_timeout", Scalar},
    {"domain_strategy", Scalar},
};
constexpr Type kInboundTypes[] = {
    {"tun",
     "interface_name address inet4_address inet6_address mtu auto_route strict_route "
     "route_address route_exclude_address inet4_route_address inet6_route_address "
     "endpoint_independent_nat udp_timeout stack sniff sniff_override_destination sniff_timeout "
     "domain_strategy"},
};
constexpr Section kInbound{"inbounds", kInboundKeys, kInboundTypes, "type tag"};

// --- rules of the route and of DNS -------------------------------------------------------

extern const Section kRouteRule;
extern const Section kDnsRule;

// What a rule matches on, and how a logical rule joins others (type, mode, rules).
#define ZEMORA_RULE_MATCHERS                                                                       \
    {"type", Scalar, nullptr, &isRuleType}, {"mode", Scalar}, {"invert", Scalar},                  \
        {"inbound", Scalars}, {"ip_version", Scalar}, {"network", Scalars}, {"protocol", Scalars}, \
        {"domain", Scalars}, {"domain_suffix", Scalars}, {"domain_keyword", Scalars},              \
        {"domain_regex", Scalars}, {"ip_cidr", Scalars}, {"ip_is_private", Scalar},                \
        {"source_ip_cidr", Scalars}, {"source_ip_is_private", Scalar}, {"port", Scalars},          \
        {"port_range", Scalars}, {"source_port", Scalars}, {"source_port_range", Scalars},         \
        {"rule_set", Scalars}, {"rule_set_ip_cidr_match_source", Scalar},                          \
        {"rule_set_ip_cidr_accept_empty", Scalar}, {"query_type", Scalars}, {                      \
        "outbound", Scalars                                                                        \
    }

constexpr Key kRouteRuleKeys[] = {
    ZEMORA_RULE_MATCHERS, {"rules", Objects, &kRouteRule},
    {"action", Scalar},   {"method", Scalar},
    {"no_drop", Scalar},  {"sniffer", Scalars},
    {"timeout", Scalar},  {"strategy", Scalar},
};
constexpr Key kDnsRuleKeys[] = {
    ZEMORA_RULE_MATCHERS,      {"rules", Objects, &kDnsRule}, {"action", Scalar},
    {"server", Scalar},        {"disable_cache", Scalar},     {"rewrite_ttl", Scalar},
    {"client_subnet", Scalar}, {"strategy", Scalar},          {"method", Scalar},
    {"no_drop", Scalar},
};
#undef ZEMORA_RULE_MATCHERS

// Remote rule sets only: downloaded through a detour and kept in memory (a local one is a
// file; an inline one is not composed).
constexpr Key kRuleSetKeys[] = {
    {"type", Scalar},
    {"tag", Scalar},
    {"format", Scalar},
    {"url", Scalar, nullptr, &isWebAddress},
    {"download_detour", Scalar},
    {"update_interval", Scalar},
};
constexpr Type kRuleSetTypes[] = {{"remote", "format url download_detour update_interval"}};
constexpr Section kRuleSet{"rule_set", kRuleSetKeys, kRuleSetTypes, "type tag"};

constexpr Key kRouteKeys[] = {
    {"rules", Objects, &kRouteRule},   {"rule_set", Objects, &kRuleSet},    {"final", Scalar},
    {"auto_detect_interface", Scalar}, {"default_domain_resolver", Scalar},
};
constexpr Section kRoute{"route", kRouteKeys};

// --- DNS: network servers only, in the older form (address) and the typed one -------------

constexpr Key kDnsServerKeys[] = {
    {"type", Scalar},
    {"tag", Scalar},
    {"address", Scalar, nullptr, &isNetworkDnsAddress},
    {"address_resolver", Scalar},
    {"address_strategy", Scalar},
    {"strategy", Scalar},
    {"client_subnet", Scalar},
    {"server", Scalar},
    {"server_port", Scalar},
    {"path", Scalar},  // the URL path of a DNS-over-HTTPS server
    {"headers", Map},
    {"tls", Object, &kTls},
    {"detour", Scalar},
    {"connect_timeout", Scalar},
    {"tcp_fast_open", Scalar},
    {"tcp_multi_path", Scalar},
    {"udp_fragment", Scalar},
    {"domain_strategy", Scalar},
    {"fallback_delay", Scalar},
    {"domain_resolver", Scalar},
};
constexpr Type kDnsServerTypes[] = {
    // The older form: no type, the protocol in the address's scheme.
    {"", "address address_resolver address_strategy strategy client_subnet detour"},
    {"udp", "server server_port", true},
    {"tcp", "server server_port", true},
    {"tls", "server server_port tls", true},
    {"quic", "server server_port tls", true},
    {"https", "server server_port path headers tls", true},
    {"h3", "server server_port path headers tls", true},
};
constexpr Section kDnsServer{"servers", kDnsServerKeys, kDnsServerTypes, "type tag",
                             &kDnsServerTypes[0]};

constexpr Key kDnsKeys[] = {
    {"servers", Objects, &kDnsServer},
    {"rules", Objects, &kDnsRule},
    {"final", Scalar},
    {"strategy", Scalar},
    {"disable_cache", Scalar},
    {"disable_expire", Scalar},
    {"independent_cache", Scalar},
    {"cache_capacity", Scalar},
    {"reverse_mapping", Scalar},
    {"client_subnet", Scalar},
};
constexpr Section kDns{"dns", kDnsKeys};

// --- log: level and time stamps; the output stays the program's standard streams ---------

constexpr Key kLogKeys[] = {{"disabled", Scalar}, {"level", Scalar}, {"timestamp", Scalar}};
constexpr Section kLog{"log", kLogKeys};

// --- the stand-in tunnel's steering ----------------------------------------------------
// The stand-in backend adds it for tests; the tunnel program itself refuses an unknown
// top-level field, so it reaches nothing there. Its marker is a file of the working
// directory.
constexpr Key kFakeKeys[] = {
    {"crlf", Scalar},        {"marker", Scalar, nullptr, &isFileName},
    {"nonUtf8", Scalar},     {"lines", Scalar},
    {"line", Scalar},        {"numbered", Scalar},
    {"stream", Scalar},      {"longLine", Scalar},
    {"floodBytes", Scalar},  {"exitAfterFlood", Scalar},
    {"exitAfterMs", Scalar}, {"exitCode", Scalar},
};
constexpr Section kFake{"fake", kFakeKeys};

constexpr Key kConfigurationKeys[] = {
    {"log", Object, &kLog},           {"dns", Object, &kDns},
    {"inbounds", Objects, &kInbound}, {"outbounds", Objects, &kOutbound},
    {"route", Object, &kRoute},       {"fake", Object, &kFake},
};
constexpr Section kConfiguration{"", kConfigurationKeys};

static_assert(std::size(kOutboundKeys) <= kMaxKeys && std::size(kRouteRuleKeys) <= kMaxKeys &&
              std::size(kDnsRuleKeys) <= kMaxKeys);

const Section kRouteRule{"rules", kRouteRuleKeys};
const Section kDnsRule{"rules", kDnsRuleKeys};

}  // namespace

const Section& configuration() {
    return kConfiguration;
}

bool listed(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const auto blank = list.find(' ');
        if (list.substr(0, blank) == name) {
            return true;
        }
        if (blank == std::string_view::npos) {
            return false;
        }
        list.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace zemora::vocabulary
