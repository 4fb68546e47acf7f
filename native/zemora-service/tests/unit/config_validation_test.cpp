// The configuration check as one table: every key that names a path, runs a program or opens
// a listener, at the top and nested, with the duplicates and key orders that must not change
// the outcome; and realistic configurations that must reach config.json byte for byte.
#include "config_validation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/fake_system.h"
#include "request.h"
#include "tunnel.h"

namespace zemora {
namespace {

// One row feeds three tests: the validator alone, the start of a tunnel and the decoding of a
// request. The config must be a complete JSON value, because the third test pastes it into a
// request line as it stands.
struct ConfigCase {
    const char* name;
    std::string config;
    // The refusal's text; nullopt for a configuration that passes.
    std::optional<std::string> refusal;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ConfigCase& row, std::ostream* out) {
    *out << row.name;
}

// Builds the whole expected text, so a row pins down which key is named as well as the reason. For
// example, refused("route.rule_set[1].path", kOutside) gives "unsafe config:
// route.rule_set[1].path: names a path outside the state directory". Keys are joined by dots and
// list elements count from zero, so [1] is the second rule set.
std::optional<std::string> refused(const std::string& keyPath, const std::string& reason) {
    return "unsafe config: " + keyPath + ": " + reason;
}

const std::string kOutside = "names a path outside the state directory";
// Two things lead to this reason: the type tor on an outbound or endpoint, and an executable_path
// key, even beside a type that passes elsewhere, such as direct. An outbound type that is merely
// unknown, such as launcher, is refused with "type not allowed" instead.
const std::string kProgram = "runs another program";
const std::string kNotLoopback = "listens on an address other than loopback";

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

// The rule set here is remote and has a url but no path, so the path check has nothing to refuse
// in it. The keys of each object are sorted, which puts type after listen_port or tls and last in
// the tun inbound. The check therefore cannot count on knowing the type of an object while it
// reads the earlier keys.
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

// Safe uses of the risky keys, spaced and ordered as a person might write them.
const std::string kSafeExtras = R"({
  "log": { "output": "logs/box.log", "level": "debug" },
  "experimental": {
    "cache_file": { "enabled": true, "path": "./cache.db" },
    "clash_api": { "secret": "s3cret", "external_controller": "127.0.0.1:9090",
                   "external_ui": "ui" },
    "v2ray_api": { "listen": "[::1]:8080" }
  },
  "inbounds": [
    { "listen": "127.0.0.1", "type": "mixed", "listen_port": 2080 },
    { "type": "socks", "listen": "::1" }
  ],
  "outbounds": [
    { "type": "vmess", "transport": { "type": "ws", "path": "/../ws?ed=2048" } },
    { "type": "trojan", "tls": { "certificate_path": "certs/ca.pem" } }
  ],
  "route": { "rule_set": [ { "type": "local", "path": "rules\\ads.srs" } ] }
})";

// Each test instance takes its row from GetParam() and keeps no state between rows, so rows can be
// added or moved without affecting one another.
class ConfigValidationTest : public ::testing::TestWithParam<ConfigCase> {};

// Calls the validator with no tunnel or request around it. When a row fails here as well as in the
// two tests below, the place to look is the check itself and not the code that calls it.
TEST_P(ConfigValidationTest, RefusesUnsafeKeysAndPassesTheRest) {
    const auto checked = validateTunnelConfig(GetParam().config);
    if (GetParam().refusal) {
        // Stops the test when an unsafe row is accepted, because the next line reads error(),
        // which belongs to a refusal.
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().text, *GetParam().refusal);
    } else {
        // The text after << is evaluated only when the expectation fails, so error() is not read
        // from an accepted result. Among the rows that get here, kSafeExtras shows that the place
        // of a key matters: the path of its ws transport begins with a slash and has a parent
        // step, yet passes, as it is a request path and not a file. The same key in an unknown
        // place, future.x.path, is treated as a file path.
        EXPECT_TRUE(checked) << checked.error().text;
    }
}

// Runs the table through Tunnel::start with a fake system underneath. It ties the verdict to its
// effects: the same refusal text comes back to the caller, and what reaches the disk depends on
// it.
TEST_P(ConfigValidationTest, StartWritesOnlySafeConfigsByteForByte) {
    test::FakeSystem system;
    // Declared after system, so it is destroyed first, while the dependencies taken from system
    // still exist.
    Tunnel tunnel(40, system.deps());
    const auto started = tunnel.start(GetParam().config);
    if (GetParam().refusal) {
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().text, *GetParam().refusal);
        // A refusal has to come before any side effect. If start wrote the file first and checked
        // it afterwards, the error text would still match, but this line and the next would fail.
        EXPECT_EQ(system.configOnDisk(), std::nullopt);
        EXPECT_TRUE(system.spawner.programs().empty());
    } else {
        ASSERT_TRUE(started) << started.error().text;
        // Compares the stored text with the input and not two parsed values. Writing the
        // configuration out again from a parsed form would fail on the line breaks and blanks of
        // kSafeExtras, or on LastTypeDecidesTun, where the key type occurs twice.
        EXPECT_EQ(system.configOnDisk(), GetParam().config);
    }
}

// Guards against two verdicts on one configuration: a request must not be accepted by the decoder
// and refused by the validator, or the reverse. The expected texts are the ones the validator test
// uses.
TEST_P(ConfigValidationTest, TheRequestDecoderGivesTheSameVerdict) {
    // The configuration goes in as a nested object and not as a quoted string, so the decoder has
    // to find where it ends and keep its text. With kSafeExtras the request contains line breaks,
    // which are ordinary whitespace between JSON tokens.
    const std::string line = R"({"op":"start","config":)" + GetParam().config + "}";
    const auto decoded = decodeRequest(line);
    // Required for the unsafe rows as well: a refused configuration does not make the request
    // undecodable. The request decodes, and the verdict travels inside it.
    ASSERT_TRUE(decoded);
    // There are two levels here. This one says that the request carried a configuration that was
    // checked; the value inside, taken on the next line, is either the accepted configuration or
    // the refusal.
    ASSERT_TRUE(decoded->checkedConfig);
    const auto& checked = *decoded->checkedConfig;
    if (GetParam().refusal) {
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().text, *GetParam().refusal);
    } else {
        ASSERT_TRUE(checked) << checked.error().text;
        // The bytes must be exactly the part of the request that was pasted in, without the op key
        // before it or the closing brace after it.
        EXPECT_EQ(checked->bytes(), GetParam().config);
    }
}

// The last group shows how duplicates count. Each occurrence of a risky value is checked, so an
// unsafe output or the type tor is refused even when a harmless duplicate follows. What an object
// is, however, follows from its last value: mixed then tun needs no listen address, tun then mixed
// does. The secret works likewise: an empty one followed by "s" passes, the reverse is refused.
// Row names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Configs, ConfigValidationTest,
    ::testing::Values(
        // Realistic configurations pass unchanged.
        ConfigCase{"Backend", kBackendConfig, std::nullopt},
        ConfigCase{"BackendWithAdblock", kBackendAdblockConfig, std::nullopt},
        ConfigCase{"SafeUsesOfRiskyKeys", kSafeExtras, std::nullopt},
        ConfigCase{"Empty", "{}", std::nullopt},
        ConfigCase{"StandInOptions", R"({"fake":{"lines":3,"exitAfterMs":10}})", std::nullopt},
        ConfigCase{"UnknownKeysPass", R"({"future":{"option":["a",1,{"b":null}]}})", std::nullopt},

        // Paths in the log, the cache, the control API and rule sets.
        ConfigCase{"LogOutputAbsolute", R"({"log":{"output":"/etc/cron.d/x"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputParent", R"({"log":{"output":"logs/../../x.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputWindowsParent", R"({"log":{"output":"..\\Windows\\x.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputDotsAndBlanks", R"({"log":{"output":"a/.. /x"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputDrive", R"({"log":{"output":"C:\\Windows\\x.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputDriveRelative", R"({"log":{"output":"C:x.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputRooted", R"({"log":{"output":"\\Windows\\x.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputUnc", R"({"log":{"output":"\\\\attacker\\share\\x"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputVerbatim", R"({"log":{"output":"\\\\?\\C:\\x.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputDevicePath", R"({"log":{"output":"\\\\.\\pipe\\zemora-vpn"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputDeviceName", R"({"log":{"output":"logs/Con.txt"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputSerialPort", R"({"log":{"output":"COM1"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputStream", R"({"log":{"output":"box.log:hidden"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"LogOutputEscaped", R"({"log":{"\u006futput":"\u002fetc\u002fx"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"CacheFilePath", R"({"experimental":{"cache_file":{"path":"/tmp/c.db"}}})",
                   refused("experimental.cache_file.path", kOutside)},
        ConfigCase{"ControlUiFolder",
                   R"({"experimental":{"clash_api":{"external_ui":"../../ui"}}})",
                   refused("experimental.clash_api.external_ui", kOutside)},
        ConfigCase{"ControlOldCacheFile",
                   R"({"experimental":{"clash_api":{"cache_file":"/var/x.db"}}})",
                   refused("experimental.clash_api.cache_file", kOutside)},
        ConfigCase{"RuleSetPath",
                   R"({"route":{"rule_set":[{"type":"local","path":"rules/a.srs"},)"
                   R"({"type":"local","path":"/etc/shadow"}]}})",
                   refused("route.rule_set[1].path", kOutside)},
        ConfigCase{"GeoDatabasePath", R"({"route":{"geoip":{"path":"D:geoip.db"}}})",
                   refused("route.geoip.path", kOutside)},
        ConfigCase{"HostsFileList",
                   R"({"dns":{"servers":[{"type":"hosts","path":["hosts","/etc/hosts"]}]}})",
                   refused("dns.servers[0].path[1]", kOutside)},
        ConfigCase{"UnknownPlaceStillAPath", R"({"future":{"x":{"path":"/etc"}}})",
                   refused("future.x.path", kOutside)},

        // TLS, ACME and state folders of inbounds, outbounds and endpoints.
        ConfigCase{"InboundCertificate",
                   R"({"inbounds":[{"type":"tun","tls":{"certificate_path":"/root/c.pem"}}]})",
                   refused("inbounds[0].tls.certificate_path", kOutside)},
        ConfigCase{"InboundKey", R"({"inbounds":[{"type":"tun","tls":{"key_path":"../k.pem"}}]})",
                   refused("inbounds[0].tls.key_path", kOutside)},
        ConfigCase{"InboundEchKey",
                   R"({"inbounds":[{"type":"tun","tls":{"ech":{"key_path":"/k"}}}]})",
                   refused("inbounds[0].tls.ech.key_path", kOutside)},
        ConfigCase{"AcmeDataFolder",
                   R"({"inbounds":[{"type":"tun","tls":{"acme":{"data_directory":"/srv"}}}]})",
                   refused("inbounds[0].tls.acme.data_directory", kOutside)},
        ConfigCase{"OutboundEchConfig",
                   R"({"outbounds":[{"type":"vless","tls":{"ech":{"config_path":"/e"}}}]})",
                   refused("outbounds[0].tls.ech.config_path", kOutside)},
        ConfigCase{"OutboundClientCertificate",
                   R"({"outbounds":[{"type":"trojan","tls":{"client_certificate_path":"/c"}}]})",
                   refused("outbounds[0].tls.client_certificate_path", kOutside)},
        ConfigCase{"OutboundKeyFile",
                   R"({"outbounds":[{"type":"ssh","private_key_path":"/root/.ssh/id_ed25519"}]})",
                   refused("outbounds[0].private_key_path", kOutside)},
        ConfigCase{"EndpointStateFolder",
                   R"({"endpoints":[{"type":"tailscale","state_directory":"\\\\?\\C:\\ts"}]})",
                   refused("endpoints[0].state_directory", kOutside)},

        // Programs.
        ConfigCase{"TorOutbound", R"({"outbounds":[{"type":"direct"},{"type":"tor","torrc":{}}]})",
                   refused("outbounds[1].type", kProgram)},
        ConfigCase{"TorEndpoint", R"({"endpoints":[{"type":"tor"}]})",
                   refused("endpoints[0].type", kProgram)},
        ConfigCase{"ExecutableAnywhere",
                   R"({"outbounds":[{"type":"direct","executable_path":"calc.exe"}]})",
                   refused("outbounds[0].executable_path", kProgram)},
        ConfigCase{"UnknownOutboundType", R"({"outbounds":[{"type":"launcher"}]})",
                   refused("outbounds[0].type", "type not allowed")},

        // Listeners and the control API.
        ConfigCase{"InboundOnAllAddresses", R"({"inbounds":[{"type":"mixed","listen":"0.0.0.0"}]})",
                   refused("inbounds[0].listen", kNotLoopback)},
        ConfigCase{"InboundOnAllIpv6", R"({"inbounds":[{"type":"http","listen":"::"}]})",
                   refused("inbounds[0].listen", kNotLoopback)},
        ConfigCase{"InboundLoopbackLookalike",
                   R"({"inbounds":[{"type":"socks","listen":"127.0.0.1.attacker.example"}]})",
                   refused("inbounds[0].listen", kNotLoopback)},
        ConfigCase{"InboundWithoutListen", R"({"inbounds":[{"type":"tun"},{"type":"mixed"}]})",
                   refused("inbounds[1].listen", "no loopback listen address")},
        ConfigCase{"ControlApiOnAllAddresses",
                   R"({"experimental":{"clash_api":{"external_controller":"0.0.0.0:9090",)"
                   R"("secret":"s"}}})",
                   refused("experimental.clash_api.external_controller", kNotLoopback)},
        ConfigCase{"ControlApiWithoutSecret",
                   R"({"experimental":{"clash_api":{"external_controller":"127.0.0.1:9090"}}})",
                   refused("experimental.clash_api.secret", "control API without a secret")},
        ConfigCase{"StatsApiOnAllAddresses",
                   R"({"experimental":{"v2ray_api":{"listen":"0.0.0.0:8080"}}})",
                   refused("experimental.v2ray_api.listen", kNotLoopback)},

        // Key order and duplicates.
        ConfigCase{"TypeAfterListen", R"({"inbounds":[{"listen":"0.0.0.0","type":"tun"}]})",
                   refused("inbounds[0].listen", kNotLoopback)},
        ConfigCase{"ListenBeforeType", R"({"inbounds":[{"listen":"127.0.0.1","type":"mixed"}]})",
                   std::nullopt},
        ConfigCase{"LastTypeDecidesTun", R"({"inbounds":[{"type":"mixed","type":"tun"}]})",
                   std::nullopt},
        ConfigCase{"LastTypeDecidesListener", R"({"inbounds":[{"type":"tun","type":"mixed"}]})",
                   refused("inbounds[0].listen", "no loopback listen address")},
        ConfigCase{"UnsafeDuplicateFirst", R"({"log":{"output":"/etc/x","output":"box.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"UnsafeDuplicateLast", R"({"log":{"output":"box.log","output":"/etc/x"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"DuplicateObjectsEachChecked",
                   R"({"log":{"output":"/etc/x"},"log":{"output":"box.log"}})",
                   refused("log.output", kOutside)},
        ConfigCase{"TorHiddenByALaterType", R"({"outbounds":[{"type":"tor","type":"direct"}]})",
                   refused("outbounds[0].type", kProgram)},
        ConfigCase{"LastSecretCounts",
                   R"({"experimental":{"clash_api":{"secret":"","external_controller":)"
                   R"("127.0.0.1:9090","secret":"s"}}})",
                   std::nullopt},
        ConfigCase{"EmptySecretLast",
                   R"({"experimental":{"clash_api":{"secret":"s","secret":"",)"
                   R"("external_controller":"[::1]:9090"}}})",
                   refused("experimental.clash_api.secret", "control API without a secret")}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora
