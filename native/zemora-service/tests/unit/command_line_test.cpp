/*
 * Checks the joining of an argument list into one command line and the splitting of a line back
 * into arguments. Each row of the table runs in both directions, so a quoting rule changed on one
 * side alone makes a row fail. Separate tests cover the line built from a program and an id, and
 * splitter input in forms that joining does not produce, such as runs of blanks.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zemora {
namespace {

struct QuotingCase {
    const char* name;
    std::vector<std::string> args;
    std::string line;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const QuotingCase& row, std::ostream* out) {
    *out << row.name;
}

class CommandLineQuotingTest : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CommandLineQuotingTest, QuotesOnlyWhereNeededAndReadsBack) {
    EXPECT_EQ(joinCommandLine(GetParam().args), GetParam().line);
    EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineQuotingTest,
    ::testing::Values(
        QuotingCase{"PlainPath",
                    {R"(C:\Zemora\zemora-service.exe)", "run", "S-1-5-21-1-2-3-1001"},
                    R"(C:\Zemora\zemora-service.exe run S-1-5-21-1-2-3-1001)"},
        QuotingCase{"PathWithBlank",
                    {R"(C:\Program Files\Zemora\zemora-service.exe)", "run", "S-1-5-21-7"},
                    R"("C:\Program Files\Zemora\zemora-service.exe" run S-1-5-21-7)"},
        QuotingCase{"TabInArgument", {"a\tb"}, "\"a\tb\""},
        QuotingCase{"EmptyArgument", {"run", ""}, R"(run "")"},
        QuotingCase{"QuoteInside", {R"(say "hi")"}, R"("say \"hi\"")"},
        QuotingCase{"BackslashesBeforeAQuote", {R"(a\\"b)"}, R"("a\\\\\"b")"},
        QuotingCase{
            "TrailingBackslashInQuotes", {R"(C:\dir with blank\)"}, R"("C:\dir with blank\\")"},
        QuotingCase{"BackslashesAloneStay", {R"(C:\a\\b\)"}, R"(C:\a\\b\)"}),
    [](const auto& row) { return std::string(row.param.name); });

// The first path has no blank and would stay bare in joinCommandLine, as the PlainPath row shows;
// here it is quoted all the same.
TEST(CommandLineTest, RepointingAlwaysQuotesTheProgram) {
    EXPECT_EQ(repointedCommandLine(R"(C:\Zemora\zemora-service.exe)", "S-1-5-21-9"),
              R"("C:\Zemora\zemora-service.exe" run S-1-5-21-9)");
    EXPECT_EQ(repointedCommandLine("/opt/zemora vpn/zemora-service", "1000"),
              R"("/opt/zemora vpn/zemora-service" run 1000)");
}

TEST(CommandLineTest, SplitsRunsOfBlanksAndKeepsQuotedBlanks) {
    EXPECT_EQ(splitCommandLine("  a   \"b  c\"\td  "),
              (std::vector<std::string>{"a", "b  c", "d"}));
    EXPECT_EQ(splitCommandLine(""), std::vector<std::string>{});
    // Quotes may open and close within one argument.
    EXPECT_EQ(splitCommandLine(R"(C:\Zemora" "VPN\x.exe run)"),
              (std::vector<std::string>{R"(C:\Zemora VPN\x.exe)", "run"}));
    // A backslash before a quote escapes it, so that quote opens nothing.
    EXPECT_EQ(splitCommandLine(R"(C:\"Program Files"\x.exe)"),
              (std::vector<std::string>{R"(C:"Program)", R"(Files\x.exe)"}));
}

}  // namespace
}  // namespace zemora
