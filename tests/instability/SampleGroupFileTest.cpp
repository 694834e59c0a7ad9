// The sample group file read from written fixtures, and the name lookup.

#include "modules/instability/groups/SampleGroupFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using namespace std::string_literals;

// Binary mode keeps the CR, LF and NUL bytes of a fixture as written, with no line-end
// translation. The stream is a temporary, so it is flushed and closed at the end of its statement,
// before a test opens the returned path. An older file of the same name is replaced.
std::string WriteFixture(const std::string &name, const std::string &text)
{
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SampleGroupFile, RowsOfTheFile)
{
    // A reader that took lines in pieces of a fixed size below 2500 would break this field into
    // extra rows.
    const std::string longName(2500, 'x');
    // The text is a std::string because one fixture holds a NUL byte: its s literal carries the
    // full length, where a plain C string would end at that byte.
    struct Case {
        const char *what;
        std::string text;
        TSampleGroupRows rows;
    };
    // Each expected row is the reference followed by its samples. Comments and blank lines give no
    // row: in the lone CR case, the empty line and ">note" between Ref2 and Ref3 vanish and three
    // rows remain.
    const Case cases[] = {
        {"the example",
         ">MSI groups\nN01.fsa\tT01.fsa\tT02.fsa\nN02.fsa\tT03.fsa\n",
         {{"N01.fsa", "T01.fsa", "T02.fsa"}, {"N02.fsa", "T03.fsa"}}},
        {"blanks before a comment, empty lines, CR LF",
         "   >title\r\n\r\n \t \r\nN01.fsa\tT01.fsa\r\n",
         {{"N01.fsa", "T01.fsa"}}},
        {"runs of tabs and blanks around fields",
         "  N01.fsa \t\t\t T01.fsa  \tT02.fsa\t\n",
         {{"N01.fsa", "T01.fsa", "T02.fsa"}}},
        {"a reference alone, the last line without line feed, a name with blanks",
         "N01.fsa\nN02 b.fsa\tT 03.fsa",
         {{"N01.fsa"}, {"N02 b.fsa", "T 03.fsa"}}},
        {"a line of thousands of characters stays one row",
         "N01.fsa\t" + longName + "\tT02.fsa\nN02.fsa\t" + longName + "\n",
         {{"N01.fsa", longName, "T02.fsa"}, {"N02.fsa", longName}}},
        {"a reference on two lines gives two rows",
         "N01.fsa\tT01.fsa\nN01.fsa\tT02.fsa\n",
         {{"N01.fsa", "T01.fsa"}, {"N01.fsa", "T02.fsa"}}},
        {"a NUL byte beside a tab is trimmed with the control characters",
         "Ref1\tS1\0\tS2\tS3\n"s,
         {{"Ref1", "S1", "S2", "S3"}}},
        {"lone CR line ends", "Ref1\tS1\rRef2\tS2\r\r>note\rRef3\tS3", {{"Ref1", "S1"}, {"Ref2", "S2"}, {"Ref3", "S3"}}},
        {"a byte-order mark before the first reference",
         "\xEF\xBB\xBF"
         "Ref1\tS1\tS2\r\n",
         {{"Ref1", "S1", "S2"}}},
        {"a byte-order mark before a comment", "\xEF\xBB\xBF>title\nRef1\tS1\n", {{"Ref1", "S1"}}},
        {"comments only", ">a\n>b\n\n", {}},
        {"empty", "", {}},
    };
    // Numbers the fixtures, so each case reads its own file: groups0.txt, groups1.txt and so on.
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The stale row must be gone afterwards, which shows that a read replaces the rows instead
        // of appending to them, even when the file yields none.
        TSampleGroupRows rows = {{"stale"}};
        const std::string path = WriteFixture("groups" + std::to_string(k++) + ".txt", c.text);
        // The result is the number of rows, so a readable file without rows gives 0, distinct from
        // the -1 of a file that cannot be opened.
        EXPECT_EQ(ReadSampleGroupFile(path, rows), int(c.rows.size()));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(SampleGroupFile, AFileThatCannotBeOpenedKeepsTheRows)
{
    TSampleGroupRows rows = {{"N01.fsa", "T01.fsa"}};
    // The directory does not exist, so opening fails. The caller's rows must survive this, unlike
    // after a successful read of an empty file.
    EXPECT_EQ(ReadSampleGroupFile(::testing::TempDir() + "/no such dir/groups.txt", rows), -1);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(rows, (TSampleGroupRows{{"N01.fsa", "T01.fsa"}}));
    EXPECT_EQ(ReadSampleGroupFile("", rows), -1);
    EXPECT_EQ(rows.size(), 1u);
}

TEST(SampleGroupFile, FindTextIndexIsExact)
{
    // The repeated name checks that the first match wins, 0 and not 2. The empty entry checks that
    // an empty text is looked up like any other and found at 3.
    const std::vector<std::string> names = {"T01.fsa", "T02.fsa", "T01.fsa", ""};
    struct Case {
        std::string text;
        int index;
    };
    for (const Case &c : {Case{"T01.fsa", 0}, Case{"T02.fsa", 1}, Case{"T01.FSA", -1}, Case{"T01.fsa ", -1},
                          Case{"", 3}, Case{"T0", -1}})
        EXPECT_EQ(FindTextIndex(names, c.text), c.index) << c.text;
    EXPECT_EQ(FindTextIndex({}, "T01.fsa"), -1);
    EXPECT_EQ(MissingGroupSamplesText(3), "3 samples in group file are not found in project.");
    EXPECT_STREQ(MissingGroupSamplesCaption, "Warning");
}

} // namespace
