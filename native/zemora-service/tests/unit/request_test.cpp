#include "request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zemora {
namespace {

struct DecodeCase {
    const char* name;
    std::string line;
    std::optional<Request> expected;  // nullopt: malformed
};

class DecodeRequestTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRequestTest, DecodesTheLine) {
    const auto decoded = decodeRequest(GetParam().line);
    const auto& expected = GetParam().expected;
    ASSERT_EQ(decoded.has_value(), expected.has_value())
        << (decoded ? "decoded op '" + decoded->op + "'" : "malformed");
    if (expected) {
        EXPECT_EQ(decoded->op, expected->op);
        EXPECT_EQ(decoded->config, expected->config);
    }
}

Request req(std::string op, std::string config = "") {
    return {std::move(op), std::move(config)};
}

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

TEST(DecodeRequest, DeepNestingInTheConfigIsCarriedWhole) {
    const std::string config = std::string(100000, '[') + std::string(100000, ']');
    const auto decoded = decodeRequest(R"({"op":"start","config":)" + config + "}");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->config, config);
}

}  // namespace
}  // namespace zemora
