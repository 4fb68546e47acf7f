#include "response.h"

#include <gtest/gtest.h>

#include <string>

namespace zemora {
namespace {

struct EncodeCase {
    const char* name;
    // Rows name just the members they need; an omitted ok is false, which is why the error rows do
    // not set it.
    Response response;
    std::string line;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const EncodeCase& row, std::ostream* out) {
    *out << row.name;
}

class ResponseEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ResponseEncodeTest, WritesTheExactLine) {
    EXPECT_EQ(GetParam().response.encode(), GetParam().line);
}

// The pid of 0 and the empty error keep those members out of the line, so the rows built with this
// differ in the log's text alone.
Response logOf(std::vector<std::string> log) {
    return {.ok = true, .error = {}, .running = false, .pid = 0, .log = std::move(log)};
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ResponseEncodeTest,
    ::testing::Values(
        EncodeCase{"Idle", {.ok = true}, "{\"ok\":true,\"running\":false}\n"},
        EncodeCase{"Malformed",
                   {.error = "malformed request"},
                   "{\"ok\":false,\"error\":\"malformed request\",\"running\":false}\n"},
        EncodeCase{"NeedsConfig",
                   {.error = "start requires a config"},
                   "{\"ok\":false,\"error\":\"start requires a config\",\"running\":false}\n"},
        EncodeCase{"RunningWithPidAndLog",
                   {.ok = true, .running = true, .pid = 4242, .log = {"a", "b"}},
                   "{\"ok\":true,\"running\":true,\"pid\":4242,\"log\":[\"a\",\"b\"]}\n"},
        EncodeCase{"LargestPid",
                   {.ok = true, .running = true, .pid = 4294967295u},
                   "{\"ok\":true,\"running\":true,\"pid\":4294967295}\n"},
        EncodeCase{"LogWithoutPid", logOf({"x"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"x\"]}\n"},
        EncodeCase{"EmptyLogLineKept", logOf({""}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\"]}\n"},
        EncodeCase{"QuotesAndBackslashes", logOf({"say \"hi\" \\o/"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"say \\\"hi\\\" \\\\o/\"]}\n"},
        EncodeCase{"ShortEscapes", logOf({"\b\f\n\r\t"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\b\\f\\n\\r\\t\"]}\n"},
        EncodeCase{"OtherControlCharacters", logOf({std::string("\0\x01\x1f\x7f", 4)}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\u0000\\u0001\\u001f\x7f\"]}\n"},
        EncodeCase{"HtmlCharacters", logOf({"<a href='x'>&amp;</a>"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\u003ca "
                   "href='x'\\u003e\\u0026amp;\\u003c/a\\u003e\"]}\n"},
        EncodeCase{"LineAndParagraphSeparators",
                   logOf({"a\xe2\x80\xa8"
                          "b\xe2\x80\xa9"
                          "c"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"a\\u2028b\\u2029c\"]}\n"},
        EncodeCase{"ValidUtf8KeptRaw", logOf({"é€😀\xef\xbf\xbd\xe2\x80\xaa"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"é€😀\xef\xbf\xbd\xe2\x80\xaa\"]}\n"},
        EncodeCase{"InvalidBytesReplacedOneEach",
                   logOf({"a\xff\xfe"
                          "b"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"a\\ufffd\\ufffdb\"]}\n"},
        EncodeCase{"TruncatedSequence",
                   logOf({"\xe2\x82"
                          "a"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\ufffd\\ufffda\"]}\n"},
        EncodeCase{"TruncatedAtTheEnd", logOf({"a\xf0\x9f\x98"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"a\\ufffd\\ufffd\\ufffd\"]}\n"},
        EncodeCase{"LoneContinuationByte", logOf({"\x80"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\ufffd\"]}\n"},
        EncodeCase{"OverlongForms", logOf({"\xc0\x80\xe0\x80\xaf"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\ufffd\\ufffd\\ufffd\\ufffd"
                   "\\ufffd\"]}\n"},
        EncodeCase{"EncodedSurrogate", logOf({"\xed\xa0\x80"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\ufffd\\ufffd\\ufffd\"]}\n"},
        EncodeCase{"BeyondTheLastCodePoint", logOf({"\xf4\x90\x80\x80"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\\ufffd\\ufffd\\ufffd\\ufffd\"]}\n"},
        EncodeCase{"LastCodePointKept", logOf({"\xf4\x8f\xbf\xbf"}),
                   "{\"ok\":true,\"running\":false,\"log\":[\"\xf4\x8f\xbf\xbf\"]}\n"},
        EncodeCase{"ErrorTextEscapedToo",
                   {.error = "unknown op <\"\n\xff>"},
                   "{\"ok\":false,\"error\":\"unknown op \\u003c\\\"\\n\\ufffd\\u003e\","
                   "\"running\":false}\n"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora
