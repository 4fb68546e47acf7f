// The request line's scanner against the JSON library's strict parser: the same verdict on
// every line of a table of tricky ones and on thousands of mutations of valid requests, and
// the fields the request decoder takes from the lines that are requests.
#include "json_scanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "checks/config_check.h"
#include "request.h"
#include "support/any_json_value.h"

namespace zemora {
namespace {

using namespace std::string_literals;

using test::AnyValue;
using test::scannerAccepts;

// What a decoded line must hold; the Request itself only views its line.
struct Decoded {
    // Empty when the line names no op or gives only null for it, as the rows that expect req("")
    // show. A malformed line is expressed by the missing Decoded, not by an empty op.
    std::string op;
    // The configuration's bytes exactly as they stand in the line, inner spaces and number
    // spelling included: a value written as [ 2 ] is expected as "[ 2 ]", not as "[2]". Empty when
    // config is absent or null.
    std::string config;
};

// Builds the expectation for a line that does decode. With config left out, the row asserts that
// the request carries none; rows for malformed lines use std::nullopt instead.
Decoded req(std::string op, std::string config = "") {
    return {std::move(op), std::move(config)};
}

// The two expectations are separate because a line can be JSON and still be no request: the text 1
// has json true and request nullopt. The other way round does not occur in the table.
struct TrickyLine {
    const char* name;
    std::string line;
    bool json;                       // whether it is one JSON text
    std::optional<Decoded> request;  // nullopt: a malformed request
};

// A failing row is named by its name, not by its bytes.
void PrintTo(const TrickyLine& row, std::ostream* os) {
    *os << row.name;
}

// Holds no state of its own; each row becomes a test with its own name, so one failing line does
// not hide the others.
class TrickyLineTest : public ::testing::TestWithParam<TrickyLine> {};

// Runs a row through the library, the scanner and the request decoder. The scanner is held to the
// library's verdict rather than to the table's, so a wrong table entry and a wrong scanner fail on
// different lines.
TEST_P(TrickyLineTest, SameVerdictAsTheLibraryAndTheRequestsFields) {
    const auto& row = GetParam();
    // accept() returns false for bad input instead of throwing, and refuses comments by default,
    // which the two comment rows rely on.
    const bool library = nlohmann::json::accept(row.line);
    EXPECT_EQ(scannerAccepts(row.line), library);
    EXPECT_EQ(library, row.json) << "the table's expectation is not the library's";

    // The decoded request views row.line, which belongs to the test parameter and so outlives the
    // comparisons below.
    const auto decoded = decodeRequest(row.line);
    // Must be an ASSERT: the lines below dereference decoded whenever the row expects a request,
    // so the test has to end here if only one of the two is present.
    ASSERT_EQ(decoded.has_value(), row.request.has_value())
        << (decoded ? "decoded op '" + decoded->op + "'" : "malformed");
    if (row.request) {
        EXPECT_EQ(decoded->op, row.request->op);
        EXPECT_EQ(decoded->config, row.request->config);
    }
}

// Puts value between the quotes without escaping it, so that raw control bytes, broken UTF-8 and
// backslashes reach the scanner as the row wrote them. It takes a std::string, not a C string,
// because some rows hold a NUL byte.
std::string op(const std::string& value) {
    return "{\"op\":\"" + value + "\"}";
}

// Used for a long fraction before a large exponent: 0.777...e308 is about 7.8e307, below the
// largest double of about 1.8e308, so it has to pass. Judging overflow by the digit count or the
// exponent alone would get it wrong.
const std::string kHundredDigits(100, '7');

// Many rows come in pairs on either side of a limit. F4 8F BF BF is U+10FFFF and passes, while F4
// 90 80 80 would be U+110000 and fails; 300 nines fit a double, 400 do not. Literals with a NUL
// inside need the s suffix, or they would end at that byte. The tens of thousands of nested arrays
// would put a heavy load on the stack of a scanner that recursed per level. The lambda at the end
// names the tests, so row names must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Lines, TrickyLineTest,
    ::testing::Values(
        // UTF-8 in strings: the well-formed ranges only.
        TrickyLine{"Utf8TwoBytes", op("\xc3\xa9"), true, req("\xc3\xa9")},
        TrickyLine{"Utf8ThreeBytes", op("\xe2\x82\xac"), true, req("\xe2\x82\xac")},
        TrickyLine{"Utf8FourBytes", op("\xf0\x9f\x98\x80"), true, req("\xf0\x9f\x98\x80")},
        TrickyLine{"Utf8LastCodePoint", op("\xf4\x8f\xbf\xbf"), true, req("\xf4\x8f\xbf\xbf")},
        TrickyLine{"Utf8OverlongTwoBytes", op("\xc0\xaf"), false, std::nullopt},
        TrickyLine{"Utf8OverlongC1", op("\xc1\xbf"), false, std::nullopt},
        TrickyLine{"Utf8OverlongThreeBytes", op("\xe0\x80\xaf"), false, std::nullopt},
        TrickyLine{"Utf8OverlongFourBytes", op("\xf0\x8f\xbf\xbf"), false, std::nullopt},
        TrickyLine{"Utf8EncodedSurrogate", op("\xed\xa0\x80"), false, std::nullopt},
        TrickyLine{"Utf8BeyondLastCodePoint", op("\xf4\x90\x80\x80"), false, std::nullopt},
        TrickyLine{"Utf8LeadF5", op("\xf5\x80\x80\x80"), false, std::nullopt},
        TrickyLine{"Utf8LoneContinuation", op("a\x80"), false, std::nullopt},
        TrickyLine{"Utf8CutByTheQuote", op("\xe2\x82"), false, std::nullopt},
        TrickyLine{"Utf8CutByTheEnd", "{\"op\":\"\xf0\x9f\x98", false, std::nullopt},
        TrickyLine{"Utf8OutsideAString", op("x") + "\xc3\xa9", false, std::nullopt},
        TrickyLine{"Delete", op("\x7f"), true, req("\x7f")},

        // Control characters are refused in strings, escaped they pass.
        TrickyLine{"ControlOne", op("\x01"), false, std::nullopt},
        TrickyLine{"ControlUnitSeparator", op("\x1f"), false, std::nullopt},
        TrickyLine{"ControlNewline", op("a\nb"), false, std::nullopt},
        TrickyLine{"ControlNul", op("a\0b"s), false, std::nullopt},
        TrickyLine{"EscapedControls", op(R"(\b\f\n\r\t)"), true, req("\b\f\n\r\t")},
        TrickyLine{"EscapedQuoteSlashes", op(R"(\"\\\/)"), true, req("\"\\/")},

        // \u escapes: hex of either case, surrogate pairs, lone surrogates refused.
        TrickyLine{"UnicodeEscape", op(R"(\u00e9\u00C9)"), true, req("\xc3\xa9\xc3\x89")},
        TrickyLine{"UnicodeEscapeNul", op(R"(a\u0000b)"), true, req("a\0b"s)},
        TrickyLine{"UnicodeEscapeThreeBytes", op(R"(\u20AC)"), true, req("\xe2\x82\xac")},
        TrickyLine{"SurrogatePair", op(R"(\uD83D\uDE00)"), true, req("\xf0\x9f\x98\x80")},
        TrickyLine{"SurrogatePairLowercase", op(R"(\udbff\udfff)"), true, req("\xf4\x8f\xbf\xbf")},
        TrickyLine{"LoneHighSurrogate", op(R"(\uD83D)"), false, std::nullopt},
        TrickyLine{"LoneHighSurrogateThenText", op(R"(\uD83Dabcdef)"), false, std::nullopt},
        TrickyLine{"HighSurrogateThenOther", op(R"(\uD83D\u0041)"), false, std::nullopt},
        TrickyLine{"HighSurrogateTwice", op(R"(\uD83D\uD83D)"), false, std::nullopt},
        TrickyLine{"HighSurrogateThenEscape", op(R"(\uD83D\n)"), false, std::nullopt},
        TrickyLine{"LoneLowSurrogate", op(R"(\uDE00)"), false, std::nullopt},
        TrickyLine{"PairReversed", op(R"(\uDE00\uD83D)"), false, std::nullopt},
        TrickyLine{"UnicodeEscapeShort", op(R"(\u12)"), false, std::nullopt},
        TrickyLine{"UnicodeEscapeNotHex", op(R"(\u12G4)"), false, std::nullopt},
        TrickyLine{"UnicodeEscapeCapitalU", op(R"(\U0041)"), false, std::nullopt},
        TrickyLine{"UnknownEscape", op(R"(\a)"), false, std::nullopt},
        TrickyLine{"HexEscape", op(R"(\x41)"), false, std::nullopt},
        TrickyLine{"BackslashAtTheEnd", R"({"op":"\)", false, std::nullopt},
        TrickyLine{"EscapedKey", R"({"\u006fp":"status"})", true, req("status")},
        TrickyLine{"EscapedConfigKey", R"({"op":"start","con\u0066ig":[1]})", true,
                   req("start", "[1]")},
        TrickyLine{"EscapedSlashInKey", R"({"o\/p":"status"})", true, req("")},

        // Numbers: the grammar, and the library's refusal of what overflows a double.
        TrickyLine{"NumbersOfEveryForm",
                   R"({"config":[0,-0,1.5,-1.5e+10,1E5,2e-3,0.0e0,18446744073709551616]})", true,
                   req("", "[0,-0,1.5,-1.5e+10,1E5,2e-3,0.0e0,18446744073709551616]")},
        TrickyLine{"NumberUnderflowPasses", R"({"config":1e-400})", true, req("", "1e-400")},
        TrickyLine{"NumberOverflow", R"({"config":1e400})", false, std::nullopt},
        TrickyLine{"NegativeNumberOverflow", R"({"config":-1e309})", false, std::nullopt},
        TrickyLine{"LargestDouble", R"({"config":1.7976931348623157e308})", true,
                   req("", "1.7976931348623157e308")},
        TrickyLine{"JustAboveTheLargestDouble", R"({"config":1.7976931348623159e308})", false,
                   std::nullopt},
        TrickyLine{"LongIntegerBelowTheLimit", "{\"config\":" + std::string(300, '9') + "}", true,
                   req("", std::string(300, '9'))},
        TrickyLine{"LongIntegerOverflow", "{\"config\":" + std::string(400, '9') + "}", false,
                   std::nullopt},
        TrickyLine{"LongFractionThenExponent", "{\"config\":0." + kHundredDigits + "e308}", true,
                   req("", "0." + kHundredDigits + "e308")},
        TrickyLine{"ExponentWithManyDigits", R"({"config":1e000000000000000000000000001})", true,
                   req("", "1e000000000000000000000000001")},
        TrickyLine{"LeadingZero", R"({"config":01})", false, std::nullopt},
        TrickyLine{"NegativeLeadingZero", R"({"config":-01})", false, std::nullopt},
        TrickyLine{"BareDot", R"({"config":1.})", false, std::nullopt},
        TrickyLine{"LeadingDot", R"({"config":.5})", false, std::nullopt},
        TrickyLine{"PlusSign", R"({"config":+1})", false, std::nullopt},
        TrickyLine{"BareExponent", R"({"config":1e})", false, std::nullopt},
        TrickyLine{"ExponentSignOnly", R"({"config":1e+})", false, std::nullopt},
        TrickyLine{"MinusOnly", R"({"config":-})", false, std::nullopt},
        TrickyLine{"MinusLetter", R"({"config":-a})", false, std::nullopt},
        TrickyLine{"Hex", R"({"config":0x10})", false, std::nullopt},
        TrickyLine{"TwoDots", R"({"config":1.0.5})", false, std::nullopt},
        TrickyLine{"NaN", R"({"config":NaN})", false, std::nullopt},
        TrickyLine{"MinusInfinity", R"({"config":-Infinity})", false, std::nullopt},
        TrickyLine{"NumberEndsTheText", "1", true, std::nullopt},

        // Literals.
        TrickyLine{"Literals", R"({"config":[true,false,null]})", true,
                   req("", "[true,false,null]")},
        TrickyLine{"LiteralCut", R"({"config":tru})", false, std::nullopt},
        TrickyLine{"LiteralCutByTheEnd", "nul", false, std::nullopt},
        TrickyLine{"LiteralCapital", R"({"config":True})", false, std::nullopt},
        TrickyLine{"LiteralTooLong", R"({"config":nulll})", false, std::nullopt},
        TrickyLine{"LiteralGlued", R"({"config":truefalse})", false, std::nullopt},

        // Whitespace: the four of JSON, and no other.
        TrickyLine{"FourWhitespaces", " \t\r\n{ \"op\" \n:\t\"stop\"\r} \n\t", true, req("stop")},
        TrickyLine{"FormFeed", "\f{}", false, std::nullopt},
        TrickyLine{"VerticalTab", "{}\v", false, std::nullopt},
        TrickyLine{"NoBreakSpace", "{}\xc2\xa0", false, std::nullopt},

        // What follows the value: only whitespace, up to the end or a NUL byte, which ends the
        // text for the library wherever a token would begin.
        TrickyLine{"TrailingWord", R"({"op":"stop"} x)", false, std::nullopt},
        TrickyLine{"TrailingBracket", R"({"op":"stop"}})", false, std::nullopt},
        TrickyLine{"NulAfterTheValue", "{\"op\":\"stop\"}\0garbage"s, true, req("stop")},
        TrickyLine{"NulAfterWhitespace", "null \0{"s, true, req("")},
        TrickyLine{"NulFirst", "\0{}"s, false, std::nullopt},
        TrickyLine{"NulBeforeAValue", "{\"op\":\0\"stop\"}"s, false, std::nullopt},
        TrickyLine{"NulInsideAnObject", "{\"op\":\"stop\"\0}"s, false, std::nullopt},
        TrickyLine{"CarriageReturnAtTheEnd", "{\"op\":\"stop\"}\r", true, req("stop")},
        TrickyLine{"TwoCarriageReturns", "{\"op\":\"stop\"}\r\r", true, req("stop")},

        // A byte order mark: JSON to the library when it comes first, never a request.
        TrickyLine{"ByteOrderMark", "\xef\xbb\xbf{\"op\":\"stop\"}", true, std::nullopt},
        TrickyLine{"ByteOrderMarkBeforeNull", "\xef\xbb\xbfnull", true, std::nullopt},
        TrickyLine{"ByteOrderMarkAlone", "\xef\xbb\xbf", false, std::nullopt},
        TrickyLine{"ByteOrderMarkCut", "\xef\xbb{}", false, std::nullopt},
        TrickyLine{"ByteOrderMarkAfterWhitespace", " \xef\xbb\xbf{}", false, std::nullopt},
        TrickyLine{"ByteOrderMarkTwice", "\xef\xbb\xbf\xef\xbb\xbf{}", false, std::nullopt},

        // Structure, and lines cut anywhere.
        TrickyLine{"Empty", "", false, std::nullopt},
        TrickyLine{"OnlyWhitespace", " \t", false, std::nullopt},
        TrickyLine{"CutAfterTheBrace", "{", false, std::nullopt},
        TrickyLine{"CutInTheKey", R"({"o)", false, std::nullopt},
        TrickyLine{"CutAfterTheKey", R"({"op")", false, std::nullopt},
        TrickyLine{"CutAfterTheColon", R"({"op":)", false, std::nullopt},
        TrickyLine{"CutInTheValue", R"({"op":"st)", false, std::nullopt},
        TrickyLine{"CutAfterAComma", R"({"op":"stop",)", false, std::nullopt},
        TrickyLine{"CutInAnArray", R"({"config":[1,)", false, std::nullopt},
        TrickyLine{"TrailingCommaInObject", R"({"op":"stop",})", false, std::nullopt},
        TrickyLine{"TrailingCommaInArray", R"({"config":[1,]})", false, std::nullopt},
        TrickyLine{"MissingColon", R"({"op" "stop"})", false, std::nullopt},
        TrickyLine{"MissingComma", R"({"op":"stop" "config":1})", false, std::nullopt},
        TrickyLine{"MissingCommaInArray", R"({"config":[1 2]})", false, std::nullopt},
        TrickyLine{"LeadingComma", R"({,"op":"stop"})", false, std::nullopt},
        TrickyLine{"NumberKey", R"({1:"stop"})", false, std::nullopt},
        TrickyLine{"KeyWithoutValue", R"({"op"})", false, std::nullopt},
        TrickyLine{"SingleQuotes", R"({'op':'stop'})", false, std::nullopt},
        TrickyLine{"MismatchedBrackets", R"({"config":[1}})", false, std::nullopt},
        TrickyLine{"CloserFirst", "]", false, std::nullopt},
        TrickyLine{"BlockComment", "/*x*/{}", false, std::nullopt},
        TrickyLine{"LineComment", "{}//x", false, std::nullopt},
        TrickyLine{"EmptyContainers", R"({"config":[{},[],{"a":[]}]})", true,
                   req("", R"([{},[],{"a":[]}])")},
        TrickyLine{"DeepArrays",
                   "{\"config\":" + std::string(50000, '[') + std::string(50000, ']') + "}", true,
                   req("", std::string(50000, '[') + std::string(50000, ']'))},
        TrickyLine{"DeepArraysUnclosed",
                   "{\"config\":" + std::string(50000, '[') + std::string(49999, ']') + "}", false,
                   std::nullopt},
        TrickyLine{"DeepArraysAlone", std::string(200000, '[') + std::string(200000, ']'), true,
                   std::nullopt},

        // Repeated keys: the last one counts, a null op keeps the one before.
        TrickyLine{"DuplicateOp", R"({"op":"start","op":"stop"})", true, req("stop")},
        TrickyLine{"DuplicateOpEscaped", R"({"op":"start","\u006f\u0070":"stop"})", true,
                   req("stop")},
        TrickyLine{"DuplicateOpNull", R"({"op":"start","op":null})", true, req("start")},
        TrickyLine{"DuplicateOpNotAString", R"({"op":"start","op":[]})", true, std::nullopt},
        TrickyLine{"DuplicateConfig", R"({"config":{"a":1},"op":"start","config": [ 2 ] })", true,
                   req("start", "[ 2 ]")},
        TrickyLine{"DuplicateConfigNull", R"({"config":{"a":1},"config":null})", true, req("")},
        TrickyLine{"ConfigDeeperIsNotTheConfig", R"({"x":{"config":1,"op":"no"},"op":"go"})", true,
                   req("go")}),
    [](const auto& row) { return std::string(row.param.name); });

// Compares the unescaped contents of strings, not just verdicts. Each sample is a whole JSON text
// made of one string, so exactly one callback is expected.
TEST(JsonScanner, UnescapedStringsAreTheLibrarysStrings) {
    // Each string as the library reads it and as the scanner hands it over.
    for (const std::string quoted :
         {R"("plain")", R"("\u00e9t\u00C9\n\"\\\/")", R"("\uD83D\uDE00 and \ud800\udc00")",
          R"("a\u0000b")", "\"mixed \xc3\xa9 \\u00e9 \\t\"", R"("")", R"("\\")"}) {
        // Replaces only the string callback; AnyValue supplies the rest that the scanner needs.
        struct Strings : AnyValue {
            std::vector<std::string> seen;
            // Stores a copy, so the comparison after the scan does not depend on how long the view
            // stays valid. Returning true lets the scan go on; false would end it as Stopped.
            bool string(std::string_view value) {
                seen.emplace_back(value);
                return true;
            }
        } strings;
        ASSERT_EQ(JsonScanner(quoted).scan(strings), JsonScan::Complete) << quoted;
        // Checked before seen[0] is read, and it also catches a string reported twice or in parts.
        ASSERT_EQ(strings.seen.size(), 1u);
        EXPECT_EQ(strings.seen[0], nlohmann::json::parse(quoted).get<std::string>()) << quoted;
    }
}

// Tries 11 special pieces with 40 leading and 10 trailing lengths, 4400 texts in all, and compares
// both the verdict and, where the text is JSON, the resulting string.
TEST(JsonScanner, EveryKindOfByteIsSeenAtEveryPlaceInAString) {
    // Plain bytes are skipped eight at a time: a byte that matters must be found in any place
    // of a word, in a later word, and in a tail shorter than a word.
    for (const std::string special : {"\\n", "\\u00e9", "\x01", "\x1f", "\xc3\xa9", "\x80",
                                      "\xe2\x82", "\"", "\\", "\x7f", " "}) {
        // Lengths 0 to 39 put the special piece at each of the eight offsets in a word five times
        // over, in the first word as well as in later ones.
        for (std::size_t before = 0; before < 40; ++before) {
            // Lengths 0 to 9 leave a rest that is shorter than, equal to or longer than a word
            // after the special piece.
            for (std::size_t after = 0; after < 10; ++after) {
                // The text after the piece can change its meaning. A lone backslash with no b
                // behind it escapes the closing quote and leaves the string open, so the text is
                // refused; with one or more, it forms the escape \b and the text is accepted.
                const std::string text =
                    "[\"" + std::string(before, 'a') + special + std::string(after, 'b') + "\"]";
                ASSERT_EQ(scannerAccepts(text), nlohmann::json::accept(text)) << text;
                // Texts that both sides refuse have no string to compare, and parse() below would
                // throw on them.
                if (nlohmann::json::accept(text)) {
                    struct Strings : AnyValue {
                        std::string seen;
                        bool string(std::string_view value) {
                            // Assignment is enough, since an accepted text is an array with a
                            // single string.
                            seen = value;
                            return true;
                        }
                    } strings;
                    // The result is not looked at, because the verdict for this text has already
                    // been compared above.
                    JsonScanner(text).scan(strings);
                    // The library's value is the array's first element, already unescaped, so it
                    // matches what the callback receives rather than the token's raw bytes.
                    EXPECT_EQ(strings.seen, nlohmann::json::parse(text)[0].get<std::string>());
                }
            }
        }
    }
}

// Separates token(), the bytes as written, from the values passed to the callbacks: the key must
// come back with its quotes and with \n still as a backslash and an n.
TEST(JsonScanner, TokensAreTheExactBytes) {
    const std::string text = R"( { "k\n" : [ -1.5e3 , "a\"b" , true , null ] } )";
    // Derives from nothing and defines every callback itself, so that no kind of token can go by
    // unrecorded.
    struct Tokens {
        // Has to be set before the scan starts, because every callback dereferences it through
        // record().
        const JsonScanner* scanner = nullptr;
        std::vector<std::string> seen;
        bool record() {
            // Asks the scanner for the token while the callback is running, when it is the one
            // just reported. The values passed to the callbacks are ignored on purpose.
            seen.emplace_back(scanner->token());
            return true;
        }
        bool null() { return record(); }
        bool boolean(bool) { return record(); }
        bool number(std::string_view) { return record(); }
        bool string(std::string_view) { return record(); }
        bool key(std::string_view) { return record(); }
        bool startObject() { return record(); }
        bool endObject() { return record(); }
        bool startArray() { return record(); }
        bool endArray() { return record(); }
    } tokens;
    JsonScanner scanner(text);
    // The handler needs the scanner's address and the scanner takes the handler only in scan(), so
    // the two are joined here, between construction and the scan.
    tokens.scanner = &scanner;
    ASSERT_EQ(scanner.scan(tokens), JsonScan::Complete);
    // Nine tokens in text order. Spaces, colons and commas cause no callback, and they must not
    // appear at the edges of a neighbouring token.
    EXPECT_EQ(tokens.seen, (std::vector<std::string>{"{", R"("k\n")", "[", "-1.5e3", R"("a\"b")",
                                                     "true", "null", "]", "}"}));
}

// Shows that a callback returning false ends the scan at once, and that this is reported apart
// from a text that is not JSON.
TEST(JsonScanner, AHandlerStopsTheScan) {
    struct StopAtSecondString : AnyValue {
        int strings = 0;
        // Gives 1 < 2 and goes on at "a", then 2 < 2 and stops at "b".
        bool string(std::string_view) { return ++strings < 2; }
    } handler;
    // The array is never closed, so a scan that ran on would find the text malformed. Stopped
    // proves that it ended before reaching the fault.
    EXPECT_EQ(JsonScanner(R"(["a","b","c")").scan(handler), JsonScan::Stopped);
    // A count of 3 would mean that "c" was still delivered after the refusal.
    EXPECT_EQ(handler.strings, 2);
}

// Mutations of valid requests: bytes changed, cut, inserted and removed, with a fixed seed so
// that a failure repeats. Every verdict must be the library's; where the line is a request,
// its configuration's verdict must be the one the checks give on its own.
class Mutator {
public:
    // The seed and the order of the draws decide every line produced, so an added or removed draw
    // changes all the lines after it.
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    // A number from 0 to n - 1, or 0 for n = 0, which avoids a division by zero. That 0 is no
    // valid index into an empty string, so callers that index check for emptiness first.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

    // Works on its own copy, so the caller's valid line stays intact. The one to three edits build
    // on each other: a later one may hit bytes that an earlier one inserted.
    std::string mutate(std::string line) {
        const std::size_t edits = 1 + below(3);
        for (std::size_t edit = 0; edit < edits; ++edit) {
            switch (below(5)) {
                case 0:  // a byte changed to any value
                    // An earlier edit in the same call may have cut the line to nothing.
                    if (!line.empty()) {
                        // The new byte can equal the old one, so a mutated line may still be the
                        // valid one it came from.
                        line[below(line.size())] = static_cast<char>(below(256));
                    }
                    break;
                case 1:  // a byte changed to one that matters to JSON
                    if (!line.empty()) {
                        line[below(line.size())] = pick(kMeaningful);
                    }
                    break;
                case 2:  // cut
                    // The new length lies between 0 and the present size, so resize() only
                    // shortens and never pads with NUL bytes.
                    line.resize(below(line.size() + 1));
                    break;
                case 3:  // a piece inserted
                    // The + 1 makes the end of the line a possible place too, which tests what may
                    // follow a complete value.
                    line.insert(below(line.size() + 1), kPieces[below(kPieces.size())]);
                    break;
                default:  // a byte removed
                    if (!line.empty()) {
                        line.erase(below(line.size()), 1);
                    }
                    break;
            }
        }
        return line;
    }

private:
    // from must not be empty, since below(0) would give index 0.
    char pick(std::string_view from) { return from[below(from.size())]; }

    // Holds \x1f, which is refused raw inside a string, next to \x7f, which is allowed there. NUL
    // is left to kPieces, because a string_view made from a literal ends at the first one.
    static constexpr std::string_view kMeaningful =
        "{}[]\",:\\ \t\r\n0123456789-+.eEtfnul/\x1f\x7f";
    // Pieces that a single changed byte seldom produces: halves of surrogate pairs, whole and cut
    // UTF-8 sequences, a byte order mark, a number that overflows. The NUL is built by count, as
    // the literal "\0" would convert to an empty string.
    inline static const std::vector<std::string> kPieces = {"\\u",
                                                            "\\uD83D",
                                                            "\\uDE00",
                                                            "\\u00e9",
                                                            "\xc3\xa9",
                                                            "\xe2\x82",
                                                            "\xed\xa0\x80",
                                                            "\xf0\x9f\x98\x80",
                                                            "\xef\xbb\xbf",
                                                            "1e400",
                                                            "-0.5e-3",
                                                            "null",
                                                            "[",
                                                            "]",
                                                            "{}",
                                                            ",",
                                                            "\"\"",
                                                            std::string(1, '\0'),
                                                            "\x01",
                                                            "\\\"",
                                                            "9999999999999999999999"};

    std::mt19937 random_;
};

// Each round mutates one valid line, compares the scanner's verdict with the library's, then
// decodes the line. If the decoder also checked the configuration, that result is compared with a
// separate check of the same bytes.
TEST(JsonScanner, MutatedRequestsGetTheLibrarysVerdict) {
    const std::vector<std::string> valid = {
        R"({"op":"status"})",
        R"({"op":"stop","config":null})",
        R"( {"op" : "start" , "config" : {"log":{"output":"box.log","level":"warn"},)"
        R"("inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":2080}],)"
        R"("route":{"rules":[{"domain_suffix":["a.example","b\u00e9.example"],"port":[80,443]}],)"
        R"("final":"direct"},"outbounds":[{"type":"direct","tag":"d\ud83d\ude00"}]} } )",
        "{\"config\":{\"experimental\":{\"clash_api\":{\"external_controller\":\"127.0.0.1:9\","
        "\"secret\":\"s\\n\\t\\\"\"}},\"x\":[-1.5e+3,0,true,false,null,\"\xc3\xa9\"]},"
        "\"op\":\"start\"}",
        R"({"op":"start","config":[[[{"a":[{"b":[]}]}]]],"other":{"k":[1,2,3]}})",
    };
    // Another seed gives another set of lines, and with it other totals for the two minimums at
    // the end.
    Mutator mutator(20240611);
    int accepted = 0;
    int configsCompared = 0;
    for (int round = 0; round < 6000; ++round) {
        // Every round starts again from a valid line, so damage does not pile up over the rounds
        // and a fair share stays JSON.
        const std::string line = mutator.mutate(valid[mutator.below(valid.size())]);
        const bool library = nlohmann::json::accept(line);
        // Stops at the first difference; the round and the line in the message are enough to turn
        // it into a row of the table above.
        ASSERT_EQ(scannerAccepts(line), library) << "round " << round << ": " << line;
        accepted += library ? 1 : 0;

        const auto decoded = decodeRequest(line);
        // A line that is not JSON must not decode. The reverse is not asserted, since JSON such as
        // a bare number is no request. The continue also keeps such lines from parse() below,
        // which would throw.
        if (!library) {
            EXPECT_FALSE(decoded) << "round " << round << ": " << line;
            continue;
        }
        // Only requests whose configuration was checked during decoding can be compared; the
        // counter records how many there were.
        if (decoded && decoded->checkedConfig) {
            ++configsCompared;
            // Reads the configuration a second time, on its own. Checking it inside the request
            // line must neither change the verdict nor the text of the refusal.
            const auto alone = checkTunnelConfig(decoded->config);
            const auto& sameRead = *decoded->checkedConfig;
            ASSERT_EQ(alone.has_value(), sameRead.has_value()) << "round " << round << ": " << line;
            // The ASSERT above has made sure that both hold an error here, so both can be read.
            if (!alone) {
                EXPECT_EQ(alone.error().text, sameRead.error().text) << line;
            }
            // Confirms that decoded->config covers exactly the value of the config key. Both sides
            // are parsed, so spacing does not matter, and for a repeated key the library keeps the
            // last value, as the decoder is expected to.
            EXPECT_EQ(nlohmann::json::parse(decoded->config),
                      nlohmann::json::parse(line).at("config"))
                << "round " << round << ": " << line;
        }
    }
    // Enough of the mutations stay valid for the decoding to be compared, too.
    EXPECT_GT(accepted, 300);
    // Without a minimum the test would still pass if the decoder stopped filling checkedConfig,
    // because the comparison would then simply be skipped.
    EXPECT_GT(configsCompared, 100);
}

// Covers the order of the two kinds of refusal: text that is not JSON gets one fixed message,
// unless a forbidden setting was met earlier in the text.
TEST(JsonScanner, ConfigurationsThatAreNotJsonAreRefusedAsSuch) {
    // The samples fail at different points: no text at all, an object left open, a trailing comma,
    // an overflowing number, a raw control byte, a cut byte order mark, and a word after a
    // complete object.
    for (const std::string config : {"", "{", R"({"log":{},})", R"({"log":{"level":1e400}})",
                                     "{\"log\":{\"level\":\"\x01\"}}", "\xef\xbb", "{} x"}) {
        // config is a named string that lives through the loop body, so the check reads bytes that
        // stay in place.
        const auto checked = checkTunnelConfig(config);
        ASSERT_FALSE(checked) << config;
        EXPECT_EQ(checked.error().text, "unsafe config: not JSON") << config;
    }
    // A refusal found before the text goes wrong is the one given.
    const auto refused = checkTunnelConfig(R"({"log":{"output":"/etc/x"}} x)");
    // Here log.output comes before the stray x, so its refusal must win. This holds only while
    // settings are judged as the text is read; validating the whole text first would give "not
    // JSON" instead.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "unsafe config: log.output: not allowed");
}

}  // namespace
}  // namespace zemora
