#include "request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zemora {
namespace {

// What a decoded line must hold; the Request itself only views its line.
struct Decoded {
    std::string op;
    std::string config;
};

struct DecodeCase {
    const char* name;
    std::string line;
    std::optional<Decoded> expected;  // nullopt: malformed
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const DecodeCase& row, std::ostream* out) {
    *out << row.name;
}

class DecodeRequestTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRequestTest, DecodesTheLine) {
    const auto decoded = decodeRequest(GetParam().line);
    const auto& expected = GetParam().expected;
    // Stops the test on a mismatch, since the lines below would otherwise dereference an empty
    // result; the message tells which way it went wrong.
    ASSERT_EQ(decoded.has_value(), expected.has_value())
        << (decoded ? "decoded op '" + decoded->op + "'" : "malformed");
    if (expected) {
        EXPECT_EQ(decoded->op, expected->op);
        EXPECT_EQ(decoded->config, expected->config);
    }
}

// The empty config stands for a missing key as well as for null, because the decoder does not tell
// them apart. An empty JSON string differs: it arrives as its two quote characters.
Decoded req(std::string op, std::string config = "") {
    return {std::move(op), std::move(config)};
}

// A repeated key does not make a line malformed. For op the last string wins and a later null is
// ignored, so "stop" followed by null stays "stop"; for config a later null does clear the earlier
// value. Keys are compared after their escapes are decoded and with case respected. The op is
// decoded as well, whereas the config keeps its exact bytes, spaces and escapes included. A null
// line is a request without op, but other values that are not objects are malformed, as is
// anything but whitespace after the first value.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DecodeRequestTest,
    ::testing::Values(
        DecodeCase{"Status", R"({"op":"status"})", req("status")},
        DecodeCase{"StopWithConfigKeepsIt", R"({"op":"stop","config":{}})", req("stop", "{}")},
        DecodeCase{"OtherKeysIgnored", R"({"id":7,"op":"status","x":[1,{"op":"no"}]})",
                   req("status")},
        DecodeCase{"CarriageReturnDropped", "{\"op\":\"stop\"}\r", req("stop")},
        DecodeCase{"WhitespaceAroundTheObject", " \t{ \"op\" : \"stop\" } ", req("stop")},
        DecodeCase{"UnknownOpKeptAsSent", R"({"op":"Start"})", req("Start")},
        DecodeCase{"EmptyOp", R"({"op":""})", req("")},
        DecodeCase{"MissingOp", R"({"config":{}})", req("", "{}")},
        DecodeCase{"NullOp", R"({"op":null})", req("")}, DecodeCase{"NullLine", "null", req("")},
        DecodeCase{"NullLineWithWhitespace", " null ", req("")},
        DecodeCase{"EmptyObject", "{}", req("")},
        DecodeCase{"UnicodeEscapesInOp", R"({"op":"\u0073t\u006Fp"})", req("stop")},
        DecodeCase{"EscapedKey", R"({"\u006fp":"status"})", req("status")},
        DecodeCase{"KeysMatchExactly", R"({"OP":"stop","Config":{}})", req("")},
        DecodeCase{"EscapedQuoteInOp", R"({"op":"a\"b"})", req("a\"b")},
        DecodeCase{"DuplicateOpLastWins", R"({"op":"start","op":"stop"})", req("stop")},
        DecodeCase{"DuplicateOpNullKeepsTheEarlierOne", R"({"op":"stop","op":null})", req("stop")},
        DecodeCase{"DuplicateConfigLastWins", R"({"op":"start","config":{"a":1},"config":[2]})",
                   req("start", "[2]")},
        DecodeCase{"NestedConfigContainingOp",
                   R"({"config":{"op":"stop","inner":{"config":"x"}},"op":"start"})",
                   req("start", R"({"op":"stop","inner":{"config":"x"}})")},
        DecodeCase{
            "ConfigBytesKeptExactly",
            "{\"op\":\"start\",\"config\": { \"b\" :1,\n\"a\":[ 1.50e+2 ,\"\\u00e9}]\" ] } }",
            req("start", "{ \"b\" :1,\n\"a\":[ 1.50e+2 ,\"\\u00e9}]\" ] }")},
        DecodeCase{"ConfigWithRawUtf8", "{\"op\":\"start\",\"config\":{\"n\":\"é\"}}",
                   req("start", "{\"n\":\"é\"}")},
        DecodeCase{"ConfigString", R"({"op":"start","config":"x,}"})", req("start", R"("x,}")")},
        DecodeCase{"ConfigNumber", R"({"op":"start","config":-12.5e3})", req("start", "-12.5e3")},
        DecodeCase{"ConfigNumberBeforeWhitespace", "{\"config\":1 ,\"op\":\"start\"}",
                   req("start", "1")},
        DecodeCase{"ConfigNullIsNoConfig", R"({"op":"start","config":null})", req("start")},
        DecodeCase{"ConfigNullLastWins", R"({"op":"start","config":{},"config":null})",
                   req("start")},
        DecodeCase{"ConfigAfterNullWins", R"({"op":"start","config":null,"config":{}})",
                   req("start", "{}")},
        DecodeCase{"ConfigLast", R"({"op":"start","config":true})", req("start", "true")},
        DecodeCase{"ConfigEmptyString", R"({"op":"start","config":""})", req("start", R"("")")},
        DecodeCase{"EmptyLine", "", std::nullopt},
        DecodeCase{"OnlyCarriageReturn", "\r", std::nullopt},
        DecodeCase{"OnlyWhitespace", "   ", std::nullopt},
        DecodeCase{"NotJson", "stop", std::nullopt},
        DecodeCase{"Truncated", R"({"op":"stop")", std::nullopt},
        DecodeCase{"TwoValuesOnOneLine", R"({"op":"stop"} {"op":"stop"})", std::nullopt},
        DecodeCase{"TwoValuesWithoutSpace", R"({"op":"stop"}{"op":"status"})", std::nullopt},
        DecodeCase{"OpNumber", R"({"op":1})", std::nullopt},
        DecodeCase{"OpObject", R"({"op":{"name":"stop"}})", std::nullopt},
        DecodeCase{"OpArray", R"({"op":["stop"]})", std::nullopt},
        DecodeCase{"OpBoolean", R"({"op":true})", std::nullopt},
        DecodeCase{"Array", R"([{"op":"stop"}])", std::nullopt},
        DecodeCase{"String", R"("stop")", std::nullopt}, DecodeCase{"Number", "42", std::nullopt},
        DecodeCase{"Boolean", "true", std::nullopt},
        DecodeCase{"InvalidUtf8", "{\"op\":\"st\xffop\"}", std::nullopt},
        DecodeCase{"RawControlCharacterInString", "{\"op\":\"st\top\"}", std::nullopt},
        DecodeCase{"TrailingComma", R"({"op":"stop",})", std::nullopt},
        DecodeCase{"ByteOrderMark", "\xef\xbb\xbf{\"op\":\"stop\"}", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecodeRequest, DeepNestingInTheConfigIsCarriedWholeAndRefused) {
    std::string config;
    for (int level = 0; level < 50000; ++level) {
        config += R"({"rules":[)";
    }
    for (int level = 0; level < 50000; ++level) {
        config += "]}";
    }
    config = R"({"route":)" + config + "}";
    const std::string line = R"({"op":"start","config":)" + config + "}";
    const auto decoded = decodeRequest(line);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->config, config);
    ASSERT_TRUE(decoded->checkedConfig);
    ASSERT_FALSE(*decoded->checkedConfig);
    EXPECT_TRUE(decoded->checkedConfig->error().text.ends_with(".rules[0].rules: not allowed"))
        << decoded->checkedConfig->error().text;
}

// The configuration checks run in the decoding's pass: the verdict is on the value that is
// carried (the last "config"), whatever else the line holds.
struct VerdictCase {
    const char* name;
    std::string line;
    // The refusal's text; nullopt for a configuration that passes.
    std::optional<std::string> refusal;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const VerdictCase& row, std::ostream* out) {
    *out << row.name;
}

class DecodeRequestVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(DecodeRequestVerdictTest, ChecksTheCarriedConfig) {
    const auto decoded = decodeRequest(GetParam().line);
    ASSERT_TRUE(decoded);
    // A verdict is present because each row's line carries a config that is not null. Whether it
    // passed is a separate question, asked below.
    ASSERT_TRUE(decoded->checkedConfig);
    const auto& checked = *decoded->checkedConfig;
    if (GetParam().refusal) {
        ASSERT_FALSE(checked);
        // The whole text is compared, since it names the offending member by its path, such as
        // outbounds[0].type, along with the reason.
        EXPECT_EQ(checked.error().text, *GetParam().refusal);
    } else {
        ASSERT_TRUE(checked) << checked.error().text;
        EXPECT_EQ(checked->bytes(), decoded->config);
        // Equal addresses show that the checked configuration points into the same line as config
        // does, so it too is valid only while that line exists.
        EXPECT_EQ(checked->bytes().data(), decoded->config.data()) << "a view, not a copy";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DecodeRequestVerdictTest,
    ::testing::Values(
        VerdictCase{"Safe", R"({"op":"start","config":{"log":{"level":"warn"}}})", std::nullopt},
        VerdictCase{"Unsafe", R"({"op":"start","config":{"log":{"output":"/etc/passwd"}}})",
                    "unsafe config: log.output: not allowed"},
        VerdictCase{"UnsafeBeforeTheOp",
                    R"({"config":{"outbounds":[{"type":"tor"}]},"op":"start"})",
                    "unsafe config: outbounds[0].type: not allowed"},
        VerdictCase{"UnsafeFirstConfigIsNotTheCarriedOne",
                    R"({"op":"start","config":{"log":{"output":"/x"}},"config":{}})", std::nullopt},
        VerdictCase{"UnsafeLastConfigIsTheCarriedOne",
                    R"({"op":"start","config":{},"config":{"log":{"output":"/x"}}})",
                    "unsafe config: log.output: not allowed"},
        VerdictCase{"NullBetweenConfigs",
                    R"({"op":"start","config":{"log":{"output":"/x"}},"config":null,)"
                    R"("config":{"route":{"rules":[]}}})",
                    std::nullopt},
        VerdictCase{"UnsafeLookingMembersOutsideTheConfig",
                    R"({"op":"start","log":{"output":"/x"},"x":{"config":{"log":)"
                    R"({"output":"/x"}}},"config":{}})",
                    std::nullopt},
        VerdictCase{"EscapedConfigKey",
                    R"({"op":"start","config":{"\u0065xperimental":{"clash_api":)"
                    R"({"external_controller":"127.0.0.1:9090"}}}})",
                    "unsafe config: experimental: not allowed"},
        VerdictCase{"ScalarConfig", R"({"op":"start","config":"x"})", "unsafe config: not allowed"},
        VerdictCase{
            "NestedListConfig",
            R"({"op":"start","config":)" + std::string(40, '[') + std::string(40, ']') + "}",
            "unsafe config: not allowed"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecodeRequest, ARefusedConfigDoesNotHideAMalformedLine) {
    // In both lines the unsafe config comes first and the error after it, a stray x in one and a
    // numeric op in the other. The decoder must read on past the refusal, because a malformed line
    // gives no request, not a request with a refusal.
    EXPECT_FALSE(decodeRequest(R"({"op":"start","config":{"log":{"output":"/x"}}} x)"));
    EXPECT_FALSE(decodeRequest(R"({"config":{"log":{"output":"/x"}},"op":7})"));
}

TEST(DecodeRequest, NoConfigNoVerdict) {
    // The loop variable is a string built for each pass, so the bytes that decoded views last
    // until the pass ends.
    for (const std::string line :
         {R"({"op":"status"})", R"({"op":"start","config":null})", "null"}) {
        const auto decoded = decodeRequest(line);
        ASSERT_TRUE(decoded) << line;
        // No verdict is not the same as a pass: a caller has to test for its presence before
        // looking at the result, even for a start, as the second line shows.
        EXPECT_FALSE(decoded->checkedConfig) << line;
    }
}

}  // namespace
}  // namespace zemora
