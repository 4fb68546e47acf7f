// Keys are folded as Go's encoding/json folds a key before it looks for a field of that name:
// each character to the upper case of its lower case, by the simple (one to one) mappings.
#include "checks/go_key_fold.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zemora {
namespace {

struct FoldCase {
    const char* name;
    std::string key;
    // The folded text; nullopt where the key folds outside ASCII.
    std::optional<std::string> folded;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const FoldCase& row, std::ostream* out) {
    *out << row.name;
}

class GoKeyFoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(GoKeyFoldTest, FoldsAsTheTunnelProgramDoes) {
    const auto folded = GoFoldedKey::of(GetParam().key);
    if (!GetParam().folded) {
        EXPECT_FALSE(folded) << folded->text();
        return;
    }
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->text(), *GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GoKeyFoldTest,
    ::testing::Values(FoldCase{"Lower", "server_port", "SERVER_PORT"},
                      FoldCase{"Upper", "LOG", "LOG"}, FoldCase{"Mixed", "lOg", "LOG"},
                      FoldCase{"DigitsAndPunctuation", "h3-_.9", "H3-_.9"},
                      FoldCase{"Empty", "", ""},
                      // The non-ASCII characters whose simple mappings lead into ASCII.
                      FoldCase{"LongS", "\u017Ftack", "STACK"},     // U+017F: upper case S
                      FoldCase{"KelvinSign", "\u212Aey", "KEY"},    // U+212A: lower case k
                      FoldCase{"DottedCapitalI", "\u0130p", "IP"},  // U+0130: lower case i
                      FoldCase{"DotlessSmallI", "\u0131p", "IP"},   // U+0131: upper case I
                      FoldCase{"AllFour", "\u017F\u212A\u0130\u0131", "SKII"},
                      // Characters whose folds stay outside ASCII, including those whose full (not
                      // simple) mappings reach it, which Go does not use.
                      FoldCase{"Accented", "l\u00E9vel", std::nullopt},
                      FoldCase{"SharpS", "\u00DF", std::nullopt},        // full upper case "SS"
                      FoldCase{"LigatureFi", "\uFB01le", std::nullopt},  // full upper case "FI"
                      FoldCase{"AngstromSign", "\u212B", std::nullopt},  // lower case U+00E5
                      FoldCase{"FullwidthA", "\uFF41", std::nullopt},
                      FoldCase{"CombiningMark", "level\u0301", std::nullopt},
                      FoldCase{"Emoji", "\U0001F600", std::nullopt},
                      FoldCase{"LongerThanAnyName", std::string(GoFoldedKey::kCapacity + 1, 'a'),
                               std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GoKeyFold, MatchesTheVocabularysSpellingOnly) {
    const auto folded = GoFoldedKey::of("\u017Ferver_PORT");
    ASSERT_TRUE(folded);
    EXPECT_TRUE(folded->matches("server_port"));
    EXPECT_TRUE(folded->matches("SERVER_port"));
    EXPECT_FALSE(folded->matches("server_ports"));
    EXPECT_FALSE(folded->matches("server-port"));
    EXPECT_FALSE(folded->matches("serverport"));
}

}  // namespace
}  // namespace zemora
