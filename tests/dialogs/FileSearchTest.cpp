/*
 * Checks the wildcard matching behind the file search without opening a dialog. A table of
 * pattern, text, case flag and expected answer drives one parameterized test. The two plain tests
 * then look at how a pattern is split into sectors and at which positions a search over a list of
 * names returns. The last pattern searched for is shared state, so the test that sets it clears it
 * again.
 */
#include "app/dialogs/FileSearch.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char *pattern;
    const char *text;
    bool caseSensitive;
    bool matches;
};

class WildcardMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatchTest, Matches)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(WildcardMatch(c.pattern, c.text, c.caseSensitive), c.matches) << c.pattern << " / " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardMatchTest,
    testing::Values(
        // Anchored at the start; text after the pattern is allowed.
        MatchCase{"A01", "A01_run.fsa", false, true}, MatchCase{"A01", "a01.fsa", false, true},
        MatchCase{"A01", "xA01.fsa", false, false}, MatchCase{"*A01", "xA01.fsa", false, true},
        MatchCase{"*A01", "A01_run.fsa", false, true}, MatchCase{"*A01", "a01.fsa", false, true},
        // Question marks take exactly one character each.
        MatchCase{"??_B*", "12_B7", false, true}, MatchCase{"??_B*", "1_B7", false, false},
        MatchCase{"???", "ab", false, false},
        // A run of wildcards holding a star is one star.
        MatchCase{"?*1", "1x", false, true}, MatchCase{"*?1", "1x", false, true}, MatchCase{"**1", "x1", false, true},
        // Case.
        MatchCase{"a01", "A01.fsa", true, false}, MatchCase{"A01", "A01.fsa", true, true},
        // A later occurrence of the literal after a star is tried when the first fails.
        MatchCase{"*ab?d", "xabxabcd", false, true}, MatchCase{"*ab?d", "xabxab", false, false},
        MatchCase{"*", "", false, true}, MatchCase{"", "anything", false, false},
        MatchCase{"abc", "ab", false, false}));

TEST(FileSearch, ParsedSectors)
{
    const std::string pattern = "ab??*?*c";
    const std::vector<St_StrMatchSector> sectors = ParseMatchPattern(pattern);
    ASSERT_EQ(sectors.size(), 3u);
    EXPECT_EQ(sectors[0].Kind, St_StrMatchSector::Literal);
    EXPECT_EQ(sectors[0].Length, 2);
    EXPECT_EQ(sectors[1].Kind, St_StrMatchSector::Star);
    EXPECT_EQ(sectors[2].Kind, St_StrMatchSector::Literal);
    // Start points into the caller's string, so that string has to outlive the sectors; "c" is its
    // character 7.
    EXPECT_EQ(sectors[2].Start, pattern.data() + 7);
}

TEST(FileSearch, PositionsAndLastPattern)
{
    const std::vector<std::string> names = {"A01_run.fsa", "B02.fsa", "a01.fsa", "xA01.fsa"};
    EXPECT_EQ(SearchNames("A01", names, false), (std::vector<int>{0, 2}));
    // With case respected "a01.fsa" drops out, while the star lets in "xA01.fsa" at position 3.
    EXPECT_EQ(SearchNames("*A01", names, true), (std::vector<int>{0, 3}));

    LastFileSearchMatch() = "B*";
    EXPECT_EQ(InitialFileSearchMatch(""), "B*");
    EXPECT_EQ(InitialFileSearchMatch("A?"), "A?");
    LastFileSearchMatch().clear();
}

} // namespace
