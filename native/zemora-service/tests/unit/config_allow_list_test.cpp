// The configuration allow-list as one table: each kind of key the tunnel program would turn
// against the machine (files, programs, listeners, its controls, the clock), at the top and
// nested, in the spellings the program reads as the same key (case, Unicode folds, escapes),
// doubled, reset with null, or hiding a '$'; and realistic configurations that must reach
// config.json byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "checks/config_check.h"
#include "fakes/fake_system.h"
#include "request.h"
#include "tunnel.h"

namespace zemora {
namespace {

// A row is run by the three parameterised tests below: against the checker alone, through
// Tunnel::start() and through the request decoder. A new row therefore has to hold for all three,
// and its refusal text is the same in each.
struct ConfigCase {
    // Used as the test name's suffix, so it must be unique in the table and consist of letters,
    // digits and underscores.
    const char* name;
    std::string config;
    // The refusal's text; nullopt for a configuration that passes.
    std::optional<std::string> refusal;
};

// The refused key appears in the path with its escapes decoded but in its own case, while the
// known sections above it appear under their usual names: {"Log":{"Output":"/etc/x"}} is reported
// as log.Output. List elements are counted from 0, as in outbounds[1].type for the second
// outbound.
std::optional<std::string> refused(const std::string& keyPath) {
    // For log.output this gives "unsafe config: log.output: not allowed". A configuration that is
    // no object has no key to name, so those rows write out "unsafe config: not allowed" instead
    // of calling this.
    return "unsafe config: " + keyPath + ": not allowed";
}

// What the backend sends for a location, as the stand-in backend composes it (with and
// without ad blocking), in the key order and spacing it is serialised with.
const std::string kBackendConfig =
    R"({"dns":{"final":"remote","servers":[{"address":"tls://1.1.1.1","detour":"de-fra","tag":"remote"}]},)"
    R"("inbounds":[{"auto_route":true,"inet4_address":"172.19.0.1/30","interface_name":"zemora-tun",)"
    R"("mtu":1500,"sniff":true,"stack":"mixed","strict_route":true,"tag":"tun-in","type":"tun"}],)"
    R"("log":{"level":"info","timestamp":true},)"
    R"("outbounds":[{"flow":"xtls-rprx-vision","server":"de-fra.zemora.example","server_port":443,)"
    R"("tag":"de-fra","tls":{"enabled":true,"server_name":"de-fra.zemora.example",)"
    R"("utls":{"enabled":true,"fingerprint":"chrome"}},"type":"vless",)"
    R"("uuid":"6f1c2a9e-0d4b-4c1e-9a57-3e2b8d4f7a10"},{"tag":"direct","type":"direct"},)"
    R"({"tag":"block","type":"block"},{"tag":"dns-out","type":"dns"}],)"
    R"("route":{"auto_detect_interface":true,"final":"de-fra","rules":[{"outbound":"dns-out","protocol":"dns"}]}})";

// Differs from kBackendConfig in the location, in a remote rule set fetched over https through the
// location's own outbound, and in a second rule that sends its matches to block. The adjacent
// literals join without a break between them, so the whole text is a single line.
const std::string kBackendAdblockConfig =
    R"({"dns":{"final":"remote","servers":[{"address":"tls://1.1.1.1","detour":"nl-ams","tag":"remote"}]},)"
    R"("inbounds":[{"auto_route":true,"inet4_address":"172.19.0.1/30","interface_name":"zemora-tun",)"
    R"("mtu":1500,"sniff":true,"stack":"mixed","strict_route":true,"tag":"tun-in","type":"tun"}],)"
    R"("log":{"level":"info","timestamp":true},)"
    R"("outbounds":[{"flow":"xtls-rprx-vision","server":"nl-ams.zemora.example","server_port":443,)"
    R"("tag":"nl-ams","tls":{"enabled":true,"server_name":"nl-ams.zemora.example",)"
    R"("utls":{"enabled":true,"fingerprint":"chrome"}},"type":"vless",)"
    R"("uuid":"6f1c2a9e-0d4b-4c1e-9a57-3e2b8d4f7a10"},{"tag":"direct","type":"direct"},)"
    R"({"tag":"block","type":"block"},{"tag":"dns-out","type":"dns"}],)"
    R"("route":{"auto_detect_interface":true,"final":"nl-ams","rule_set":[{"download_detour":"nl-ams",)"
    R"("format":"binary","tag":"adblock","type":"remote","url":"https://rules.zemora.example/adblock.srs"}],)"
    R"("rules":[{"outbound":"dns-out","protocol":"dns"},{"outbound":"block","rule_set":["adblock"]}]}})";

// Other client configurations a backend composes, spaced and ordered as a person might write
// them: DNS over HTTPS in both forms of a server, transports with their HTTP paths and
// headers, REALITY, multiplex, a group of outbounds and logical rules.
const std::string kClientConfig = R"({
  "log": { "level": "warn", "timestamp": true },
  "dns": {
    "servers": [
      { "type": "https", "tag": "doh", "server": "1.1.1.1", "path": "/dns-query",
        "headers": { "Accept": "application/dns-message" }, "detour": "proxy" },
      { "tag": "doh-old", "address": "https://dns.example/dns-query", "detour": "proxy" },
      { "type": "udp", "tag": "plain", "server": "9.9.9.9", "server_port": 53 },
      { "tag": "quic", "address": "quic://dns.example" }
    ],
    "rules": [ { "domain_suffix": [ ".lan" ], "server": "plain" } ],
    "final": "doh", "strategy": "prefer_ipv4"
  },
  "inbounds": [ { "type": "tun", "tag": "tun-in", "address": [ "172.19.0.1/30", "fdfe::1/126" ],
                  "auto_route": true, "strict_route": true, "stack": "system" } ],
  "outbounds": [
    { "type": "urltest", "tag": "proxy", "outbounds": [ "ws", "grpc", "reality" ],
      "url": "https://cp.example/generate_204", "interval": "3m" },
    { "type": "vmess", "tag": "ws", "server": "a.example", "server_port": 443, "uuid": "u",
      "security": "auto", "tls": { "enabled": true, "server_name": "a.example",
                                   "alpn": [ "http/1.1" ] },
      "transport": { "type": "ws", "path": "/ray?ed=2048", "headers": { "Host": "a.example" } },
      "multiplex": { "enabled": true, "protocol": "h2mux", "max_connections": 4 } },
    { "type": "trojan", "tag": "grpc", "server": "b.example", "server_port": 443,
      "password": "pa$$word", "tls": { "enabled": true },
      "transport": { "type": "grpc", "service_name": "tunnel" } },
    { "type": "vless", "tag": "reality", "server": "c.example", "server_port": 443,
      "uuid": "u", "flow": "xtls-rprx-vision",
      "tls": { "enabled": true, "server_name": "www.example",
               "reality": { "enabled": true, "public_key": "k", "short_id": "0123" },
               "utls": { "enabled": true, "fingerprint": "firefox" } } },
    { "type": "hysteria2", "tag": "hy", "server": "d.example", "server_port": 443,
      "password": "p", "obfs": { "type": "salamander", "password": "o" },
      "tls": { "enabled": true } },
    { "type": "direct", "tag": "direct", "connect_timeout": "5s" },
    { "type": "block", "tag": "block" }
  ],
  "route": {
    "rules": [
      { "action": "sniff" },
      { "protocol": "dns", "action": "hijack-dns" },
      { "type": "logical", "mode": "or",
        "rules": [ { "port": 853 }, { "network": "udp", "port": 443 } ],
        "action": "reject" },
      { "ip_is_private": true, "outbound": "direct" }
    ],
    "final": "proxy", "auto_detect_interface": true
  }
})";

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ConfigCase& row, std::ostream* out) {
    *out << row.name;
}

// Holds no state of its own; a test that needs a system or a tunnel builds a fresh one, so rows
// cannot affect each other.
class ConfigAllowListTest : public ::testing::TestWithParam<ConfigCase> {};

// Calls the checker directly, without a tunnel or a request around it. When a row fails here as
// well as in the two tests below, the verdict itself is wrong rather than the way it is passed on.
TEST_P(ConfigAllowListTest, RefusesWhatTheBackendDoesNotComposeAndPassesTheRest) {
    const auto checked = checkTunnelConfig(GetParam().config);
    if (GetParam().refusal) {
        // ASSERT_ rather than EXPECT_: the next line reads error(), which has a meaning only if
        // the check refused.
        ASSERT_FALSE(checked);
        // The full text is compared, so a row fixes where the refusal happens as well as that it
        // happens. CacheFile must stop at experimental, the outermost key that is not allowed, and
        // not at the path further inside.
        EXPECT_EQ(checked.error().text, *GetParam().refusal);
    } else {
        // GoogleTest evaluates the streamed message only when the check fails, so error() is not
        // touched for a configuration that passed.
        EXPECT_TRUE(checked) << checked.error().text;
    }
}

// Takes the same rows through Tunnel::start(), to show that a refusal comes before any effect on
// the system and that an accepted text reaches the disk unchanged.
TEST_P(ConfigAllowListTest, StartWritesOnlySafeConfigsByteForByte) {
    test::FakeSystem system;
    // Declared after system, whose parts it works with, so it is destroyed first.
    Tunnel tunnel(40, system.deps());
    const auto started = tunnel.start(GetParam().config);
    if (GetParam().refusal) {
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().text, *GetParam().refusal);
        // The refused text must not even be left on disk: nullopt means there is no configuration
        // file, which is different from an empty one.
        EXPECT_EQ(system.configOnDisk(), std::nullopt);
        // Together with the check above this pins the order inside start(): the verdict comes
        // before both the file and the program.
        EXPECT_TRUE(system.spawner.programs().empty());
    } else {
        ASSERT_TRUE(started) << started.error().text;
        // Compares exact bytes, so parsing the text and writing it out again would fail.
        // kClientConfig shows it best, with its line breaks, uneven spacing and the password
        // pa$$word, whose two dollar signs both have to survive.
        EXPECT_EQ(system.configOnDisk(), GetParam().config);
    }
}

// A start request carries the configuration inside a larger JSON object. The verdict must not
// depend on that: paths still begin at the configuration's own top level, so the text is
// log.output with no config in front.
TEST_P(ConfigAllowListTest, TheRequestDecoderGivesTheSameVerdict) {
    // The configuration is spliced in as JSON, not as a quoted string, so {} becomes
    // {"op":"start","config":{}}. The line breaks in kClientConfig stay in the text, which works
    // because decodeRequest() is called directly and nothing splits its input into lines.
    const std::string line = R"({"op":"start","config":)" + GetParam().config + "}";
    const auto decoded = decodeRequest(line);
    // Decoding has to succeed for refused rows too. The request is well formed, and the refusal
    // travels inside it as the value of checkedConfig instead of failing the whole decode.
    ASSERT_TRUE(decoded);
    // Present whether or not the configuration passed: this level says that there was one to
    // check, and the value within it says what the check found.
    ASSERT_TRUE(decoded->checkedConfig);
    const auto& checked = *decoded->checkedConfig;
    if (GetParam().refusal) {
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().text, *GetParam().refusal);
    } else {
        ASSERT_TRUE(checked) << checked.error().text;
        // bytes() has to be the configuration's own slice of the line, without the request's
        // closing brace and without any change in spacing or escapes.
        EXPECT_EQ(checked->bytes(), GetParam().config);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ConfigAllowListTest,
    ::testing::Values(
        // Realistic configurations pass unchanged.
        ConfigCase{"Backend", kBackendConfig, std::nullopt},
        ConfigCase{"BackendWithAdblock", kBackendAdblockConfig, std::nullopt},
        ConfigCase{"OtherClientConfig", kClientConfig, std::nullopt},
        ConfigCase{"Empty", "{}", std::nullopt},
        ConfigCase{"StandInOptions", R"({"fake":{"lines":3,"exitAfterMs":10,"marker":"m.txt"}})",
                   std::nullopt},
        // The program reads these as its own keys: they are checked as those.
        ConfigCase{"KnownKeysInAnyCase", R"({"LOG":{"Level":"info"},"Route":{"FINAL":"x"}})",
                   std::nullopt},
        ConfigCase{"KnownKeyWithFoldPartners",
                   R"({"inbounds":[{"type":"tun","\u017ftac\u212A":"gvisor"}]})", std::nullopt},

        // Files: the log, the cache, rule sets, certificates, the program's own stores.
        ConfigCase{"LogOutput", R"({"log":{"output":"/etc/cron.d/x"}})", refused("log.output")},
        ConfigCase{"LogOutputInAnotherCase", R"({"Log":{"Output":"/etc/x"}})",
                   refused("log.Output")},
        ConfigCase{"LogOutputEscaped", R"({"log":{"\u006futput":"\u002fetc\u002fx"}})",
                   refused("log.output")},
        ConfigCase{"CacheFile", R"({"experimental":{"cache_file":{"path":"/tmp/c.db"}}})",
                   refused("experimental")},
        ConfigCase{"LocalRuleSet", R"({"route":{"rule_set":[{"type":"local","path":"/x"}]}})",
                   refused("route.rule_set[0].type")},
        ConfigCase{"RuleSetPathBeforeItsType",
                   R"({"route":{"rule_set":[{"path":"/etc/shadow","type":"remote"}]}})",
                   refused("route.rule_set[0].path")},
        ConfigCase{"RuleSetFromAFile",
                   R"({"route":{"rule_set":[{"type":"remote","url":"file:///etc/shadow"}]}})",
                   refused("route.rule_set[0].url")},
        ConfigCase{"CertificateFile",
                   R"({"outbounds":[{"type":"trojan","tls":{"certificate_path":"/c.pem"}}]})",
                   refused("outbounds[0].tls.certificate_path")},
        ConfigCase{"EchConfigFile",
                   R"({"outbounds":[{"type":"vless","tls":{"ech":{"config_path":"/e"}}}]})",
                   refused("outbounds[0].tls.ech.config_path")},
        ConfigCase{"CertificateStore", R"({"certificate":{"store":"none","certificate_path":[]}})",
                   refused("certificate")},
        ConfigCase{"HostsFile", R"({"dns":{"servers":[{"type":"hosts","path":"/etc/hosts"}]}})",
                   refused("dns.servers[0].type")},
        ConfigCase{"DhcpLeases", R"({"dns":{"servers":[{"address":"dhcp://auto"}]}})",
                   refused("dns.servers[0].address")},
        ConfigCase{"DhcpServer", R"({"dns":{"servers":[{"tag":"d","type":"dhcp"}]}})",
                   refused("dns.servers[0].type")},
        ConfigCase{"OutboundKeyFile",
                   R"({"outbounds":[{"type":"ssh","private_key_path":"/root/.ssh/id"}]})",
                   refused("outbounds[0].type")},
        ConfigCase{"NetworkNamespace",
                   R"({"outbounds":[{"type":"direct","netns":"/proc/1/ns/net"}]})",
                   refused("outbounds[0].netns")},
        ConfigCase{"MarkerOutsideTheFolder", R"({"fake":{"marker":"../../etc/x"}})",
                   refused("fake.marker")},
        ConfigCase{"MarkerAbsolute", R"({"fake":{"marker":"/etc/x"}})", refused("fake.marker")},
        ConfigCase{"MarkerWithAVariable", R"({"fake":{"marker":"${}etc"}})",
                   refused("fake.marker")},
        ConfigCase{"MarkerWithAnEscapedVariable", R"({"fake":{"marker":"\u0024HOME"}})",
                   refused("fake.marker")},
        ConfigCase{"MarkerADevice", R"({"fake":{"marker":"nul.txt"}})", refused("fake.marker")},

        // Programs, listeners, services and the program's controls.
        ConfigCase{"TorOutbound", R"({"outbounds":[{"type":"direct"},{"type":"tor"}]})",
                   refused("outbounds[1].type")},
        ConfigCase{"ProgramPath",
                   R"({"outbounds":[{"type":"direct","executable_path":"calc.exe"}]})",
                   refused("outbounds[0].executable_path")},
        ConfigCase{"UnknownOutboundType", R"({"outbounds":[{"type":"launcher"}]})",
                   refused("outbounds[0].type")},
        ConfigCase{"ServerInbound", R"({"inbounds":[{"type":"mixed","listen":"0.0.0.0"}]})",
                   refused("inbounds[0].type")},
        ConfigCase{"ListenOnTheTunInbound", R"({"inbounds":[{"type":"tun","listen":"::"}]})",
                   refused("inbounds[0].listen")},
        ConfigCase{"ServedFolder", R"({"inbounds":[{"type":"naive","tls":{"enabled":true}}]})",
                   refused("inbounds[0].type")},
        ConfigCase{"Services", R"({"services":[{"type":"resolved","listen":"0.0.0.0"}]})",
                   refused("services")},
        ConfigCase{"Endpoints", R"({"endpoints":[{"type":"wireguard"}]})", refused("endpoints")},
        ConfigCase{"ControlApi",
                   R"({"experimental":{"clash_api":{"external_controller":"127.0.0.1:9",)"
                   R"("external_ui_download_url":"https://x/ui.zip","secret":"s"}}})",
                   refused("experimental")},
        ConfigCase{"SystemClock", R"({"ntp":{"enabled":true,"write_to_system":true}})",
                   refused("ntp")},
        ConfigCase{"KeyOfAnotherType", R"({"outbounds":[{"uuid":"u","type":"direct"}]})",
                   refused("outbounds[0].uuid")},
        ConfigCase{"DialKeyOfATypeThatDialsNothing",
                   R"({"outbounds":[{"type":"block","detour":"x"}]})",
                   refused("outbounds[0].detour")},
        ConfigCase{"TransportKeyOfAnotherTransport",
                   R"({"outbounds":[{"type":"vless","transport":{"service_name":"g",)"
                   R"("type":"ws"}}]})",
                   refused("outbounds[0].transport.service_name")},
        ConfigCase{"NoType", R"({"outbounds":[{"tag":"x"}]})", refused("outbounds[0].type")},
        ConfigCase{"TypeInAnotherCase", R"({"outbounds":[{"type":"Direct"}]})",
                   refused("outbounds[0].type")},

        // Keys that fold to a name outside the vocabulary, or to no ASCII name at all.
        ConfigCase{"UnknownKeyWithALongS", R"({"\u017fervices":[]})", refused("\u017fervices")},
        ConfigCase{"KeyWithALetterThatFoldsOutsideAscii", R"({"log":{"l\u00e9vel":"info"}})",
                   refused("log.l\u00e9vel")},
        ConfigCase{"KeyWithAnEscapedLetterOutsideAscii", R"({"log":{"leve\u006c\u0301":"x"}})",
                   refused("log.level\u0301")},

        // Duplicates after folding: the program would replace or merge the earlier value.
        ConfigCase{"SameKeyTwice", R"({"log":{"level":"info","level":"debug"}})",
                   refused("log.level")},
        ConfigCase{"TypeInUpperCaseBesideIt", R"({"outbounds":[{"type":"direct","TYPE":"tor"}]})",
                   refused("outbounds[0].TYPE")},
        ConfigCase{"DuplicateThroughTheKelvinSign",
                   R"({"fake":{"marker":"m","mar\u212Aer":"../x"}})", refused("fake.mar\u212Aer")},
        ConfigCase{"DuplicateThroughTheDottedI",
                   R"({"inbounds":[],"\u0130nbounds":[{"type":"tun"}]})", refused("\u0130nbounds")},
        ConfigCase{"DuplicateThroughTheDotlessI",
                   R"({"log":{"t\u0131mestamp":true,"timestamp":false}})",
                   refused("log.timestamp")},
        ConfigCase{"DuplicateThroughAnEscape", R"({"dns":{"final":"a","fin\u0061l":"b"}})",
                   refused("dns.final")},
        ConfigCase{"TwoObjectsThatWouldMerge", R"({"dns":{"final":"a"},"DNS":{"servers":[]}})",
                   refused("DNS")},

        // null resets a field in the program.
        ConfigCase{"NullValue", R"({"log":{"level":null}})", refused("log.level")},
        ConfigCase{"NullSection", R"({"route":null})", refused("route")},
        ConfigCase{"NullInAList", R"({"route":{"rules":[{"outbound":"a"},null]}})",
                   refused("route.rules[1]")},
        ConfigCase{"NullInAListOfScalars", R"({"route":{"rules":[{"domain":["a.example",null]}]}})",
                   refused("route.rules[0].domain[1]")},

        // Values of another shape than the key takes.
        ConfigCase{"SectionAsAList", R"({"log":[]})", refused("log")},
        ConfigCase{"ListAsAnObject", R"({"outbounds":{"type":"direct"}})", refused("outbounds")},
        ConfigCase{"ListInAList", R"({"route":{"rules":[{"domain":[["a"]]}]}})",
                   refused("route.rules[0].domain[0]")},
        ConfigCase{"ObjectForAScalar", R"({"log":{"level":{"x":1}}})", refused("log.level")},
        ConfigCase{"HeaderWithAnObject",
                   R"({"outbounds":[{"type":"http","headers":{"X-A":{"b":1}}}]})",
                   refused("outbounds[0].headers.X-A")},
        ConfigCase{"NotAnObject", R"(["log"])", "unsafe config: not allowed"},
        ConfigCase{"AString", R"("x")", "unsafe config: not allowed"}),
    [](const auto& row) { return std::string(row.param.name); });

// Logical rules nested `levels` deep inside route.rules, the innermost one holding inner.
// The top-level object, route and every rules list and rule are one container each.
std::string nestedRules(int levels, const std::string& inner) {
    // Text is opened from the outside in and closed in the same number of rounds. One level around
    // {"port":80} gives {"route":{"rules":[{"port":80}]}}; two levels put another {"rules":[ ]}
    // between the list and the rule.
    std::string config = R"({"route":)";
    for (int level = 0; level < levels; ++level) {
        // Adds two containers, an object and a list. The first object is route itself and the
        // later ones are rules, so n levels hold 1 + 2n containers before inner is counted.
        config += R"({"rules":[)";
    }
    config += inner;
    for (int level = 0; level < levels; ++level) {
        config += "]}";
    }
    // Closes the top-level object, the one brace the loops do not account for.
    return config + "}";
}

// Tests both sides of the depth limit with the same 15 levels, so the two texts differ only in the
// innermost rule.
TEST(ConfigAllowList, FollowsThirtyTwoLevelsAndRefusesTheThirtyThird) {
    // The top-level object, route, 15 rules lists with a rule each = 32 containers.
    const auto deepest = checkTunnelConfig(nestedRules(15, R"({"port":80})"));
    EXPECT_TRUE(deepest) << deepest.error().text;

    // The innermost rule is container 32 as before, and the list under domain is the 33rd. domain
    // is a key the checker accepts with a list in a shallower rule, as NullInAListOfScalars shows
    // by being refused only at domain[1], so depth is the sole reason for this refusal.
    const auto deeper = checkTunnelConfig(nestedRules(15, R"({"domain":["a.example"]})"));
    // Guards the read of error() below.
    ASSERT_FALSE(deeper);
    std::string path = "route";
    for (int level = 0; level < 15; ++level) {
        // Each list holds a single rule, hence index 0 throughout; after the loop the path is
        // route followed by .rules[0] fifteen times.
        path += ".rules[0]";
    }
    // The refusal names the key whose value goes too deep, domain, and not the element domain[0]
    // inside it.
    EXPECT_EQ(deeper.error().text, "unsafe config: " + path + ".domain: not allowed");
}

}  // namespace
}  // namespace zemora
