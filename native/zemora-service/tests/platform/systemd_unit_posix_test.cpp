/*
 * Checks the text side of the systemd support, with strings in and strings out and no systemctl or
 * unit directory involved. Command lines arrive under Windows quoting rules, are split into
 * arguments and are written again under systemd's rules for ExecStart. The tests go from single
 * words to whole command lines, then to a complete unit file and to replacing the command in an
 * existing one. Most conversions are checked in both directions, since the installed unit is later
 * read back as configuration.
 */
#include "platform/systemd_unit_posix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zemora::platform {
namespace {

// A hyphen goes in only where a lower-case letter is followed by an upper-case one, and then all
// is lowered. ZemoraVPN has one such place, between a and V, so VPN stays together and the result
// is zemora-vpn.
TEST(UnitFileNameTest, HyphenatesWhereLowerMeetsUpper) {
    EXPECT_EQ(unitFileName("ZemoraVPN"), "zemora-vpn.service");
    EXPECT_EQ(unitFileName("plain"), "plain.service");
    EXPECT_EQ(unitFileName("TwoWords"), "two-words.service");
}

// A plain argument and the form it must take in a unit file.
struct WordCase {
    const char* name;
    std::string word;
    std::string written;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const WordCase& row, std::ostream* out) {
    *out << row.name;
}

class SystemdWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(SystemdWordTest, IsWrittenLiterallyAndReadsBack) {
    EXPECT_EQ(systemdWord(GetParam().word), GetParam().written);
    // The result must be exactly one word: a blank that lost its quotes would split it in two, and
    // an unquoted empty word would vanish.
    EXPECT_EQ(systemdWords(GetParam().written), std::vector<std::string>{GetParam().word});
}

// Blanks, quotes, backslashes, a lone semicolon and the empty word need double quotes, since
// systemd would otherwise split, drop or reinterpret them. Percent and dollar signs are doubled
// instead, because systemd expands specifiers and variables inside quotes too; /opt/100%/x becomes
// /opt/100%%/x with no quotes at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, SystemdWordTest,
    ::testing::Values(WordCase{"Plain", "/opt/zemora/zemora-service", "/opt/zemora/zemora-service"},
                      WordCase{"Blank", "/opt/zemora vpn/x", R"("/opt/zemora vpn/x")"},
                      WordCase{"Specifier", "/opt/100%/x", "/opt/100%%/x"},
                      WordCase{"Variable", "/opt/$HOME/x", "/opt/$$HOME/x"},
                      WordCase{"Quote", R"(/opt/a"b)", R"("/opt/a\"b")"},
                      WordCase{"Backslash", R"(/opt/a\b)", R"("/opt/a\\b")"},
                      WordCase{"Semicolon", ";", R"(";")"}, WordCase{"Empty", "", R"("")"}),
    [](const auto& row) { return std::string(row.param.name); });

// Covers forms that systemdWord() isn't shown writing but a person may: single quotes, runs of
// blanks and escapes. The text holds a backslash and a t inside the double quotes, which must be
// read as one tab.
TEST(SystemdWordsTest, ReadsHandWrittenLines) {
    EXPECT_EQ(systemdWords("  /bin/x   'single quoted'  \"double\\tquoted\"  "),
              (std::vector<std::string>{"/bin/x", "single quoted", "double\tquoted"}));
}

// The same command under two sets of quoting rules, so the two strings may differ while the
// arguments don't.
struct CommandLineCase {
    const char* name;
    std::string commandLine;  // Windows rules
    std::string execStart;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const CommandLineCase& row, std::ostream* out) {
    *out << row.name;
}

class ExecStartTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ExecStartTest, CarriesTheSameArguments) {
    EXPECT_EQ(execStartFor(GetParam().commandLine), GetParam().execStart);
}

// Quotes follow from need, not from the input: in Repointed the path arrives quoted but has no
// blank, so it is written bare. In PercentInPath the blank keeps the quotes and the percent sign
// is doubled as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExecStartTest,
    ::testing::Values(CommandLineCase{"Created", "/opt/zemora/zemora-service run 1000",
                                      "/opt/zemora/zemora-service run 1000"},
                      CommandLineCase{"Repointed", R"("/opt/zemora/zemora-service" run 1000)",
                                      "/opt/zemora/zemora-service run 1000"},
                      CommandLineCase{"BlankInPath", R"("/opt/zemora vpn/zemora-service" run 0)",
                                      R"("/opt/zemora vpn/zemora-service" run 0)"},
                      CommandLineCase{"PercentInPath", R"("/opt/50% off/zemora-service" run 0)",
                                      R"("/opt/50%% off/zemora-service" run 0)"}),
    [](const auto& row) { return std::string(row.param.name); });

// The way back from ExecStart to a command line. The leading hyphen in the second case is
// systemd's prefix for ignoring a failed exit; it isn't part of the path and must be dropped.
TEST(ExecStartTest, ReadsBackAsACommandLine) {
    EXPECT_EQ(commandLineOfExecStart(R"("/opt/zemora vpn/zemora-service" run 0)"),
              R"("/opt/zemora vpn/zemora-service" run 0)");
    EXPECT_EQ(commandLineOfExecStart("-/opt/zemora/zemora-service run 1000"),
              "/opt/zemora/zemora-service run 1000");
}

TEST(UnitFileTextTest, DescribesAPlainServiceForTheMultiUserTarget) {
    const auto text = unitFileText({
        .name = "ZemoraVPN",
        .displayName = "Zemora VPN tunnel",
        .description = "Runs the Zemora VPN tunnel so the app does not need to be elevated.",
        .commandLine = "/opt/zemora/zemora-service run 1000",
        .startType = StartType::Automatic,
    });
    // Compares the whole text, so order and blank lines count too. The display name appears only
    // as a comment, and the Environment line is the marker that startedByServiceManager() looks
    // for.
    EXPECT_EQ(text,
              "# Zemora VPN tunnel\n"
              "# Written by zemora-service install; uninstall removes it.\n"
              "[Unit]\n"
              "Description=Runs the Zemora VPN tunnel so the app does not need to be elevated.\n"
              "\n"
              "[Service]\n"
              "Type=simple\n"
              "ExecStart=/opt/zemora/zemora-service run 1000\n"
              "Environment=ZEMORA_SERVICE_MANAGER=systemd\n"
              "Restart=no\n"
              "\n"
              "[Install]\n"
              "WantedBy=multi-user.target\n");
    EXPECT_EQ(unitValue(text, "Unit", "Description"),
              "Runs the Zemora VPN tunnel so the app does not need to be elevated.");
    EXPECT_EQ(unitValue(text, "Service", "ExecStart"), "/opt/zemora/zemora-service run 1000");
    // A key that is missing gives nullopt, and so does one that exists only in another section:
    // ExecStart is there under Service but not under Unit.
    EXPECT_EQ(unitValue(text, "Service", "ExecStop"), std::nullopt);
    EXPECT_EQ(unitValue(text, "Unit", "ExecStart"), std::nullopt);
}

// A unit file before and after its command is replaced.
struct RepointCase {
    const char* name;
    std::string before;
    std::string after;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const RepointCase& row, std::ostream* out) {
    *out << row.name;
}

class WithExecStartTest : public ::testing::TestWithParam<RepointCase> {};

TEST_P(WithExecStartTest, ReplacesOnlyTheCommand) {
    // The new command is the same for all rows, so they differ only in where the ExecStart line
    // was and what surrounds it.
    EXPECT_EQ(withExecStart(GetParam().before, "/new/zemora-service run 0"), GetParam().after);
}

// The first ExecStart under Service is replaced where it stands and further ones are dropped, so
// /a and /b leave one command. An ExecStart in another section is left alone; the new one then
// goes directly below the [Service] heading. With no such section, one is added at the end after a
// blank line.
INSTANTIATE_TEST_SUITE_P(
    Rows, WithExecStartTest,
    ::testing::Values(
        RepointCase{"InPlaceKeepingTheRest",
                    "[Unit]\nDescription=Changed by hand\n[Service]\nNice=5\n"
                    "ExecStart=/old/zemora-service run 1000\nRestart=no\n",
                    "[Unit]\nDescription=Changed by hand\n[Service]\nNice=5\n"
                    "ExecStart=/new/zemora-service run 0\nRestart=no\n"},
        RepointCase{"ExtraCommandsGo", "[Service]\nExecStart=/a\nExecStart=/b\n",
                    "[Service]\nExecStart=/new/zemora-service run 0\n"},
        RepointCase{"OtherSectionsUntouched",
                    "[Unit]\nExecStart=/not/a/service/key\n[Service]\nType=simple\n",
                    "[Unit]\nExecStart=/not/a/service/key\n[Service]\n"
                    "ExecStart=/new/zemora-service run 0\nType=simple\n"},
        RepointCase{"NoServiceSection", "[Unit]\nDescription=x\n",
                    "[Unit]\nDescription=x\n\n[Service]\nExecStart=/new/zemora-service run 0\n"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zemora::platform
