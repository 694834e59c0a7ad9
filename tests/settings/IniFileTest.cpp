/*
 * Checks ClIniFile and WriteFileAtomically against exact bytes, so that a change in layout, line
 * ends or rounding shows up. The ini tests that need existing content write test.ini before
 * constructing ClIniFile, because the constructor is what loads it. Edits then change the text in
 * memory, which GetText shows, and UpdateFile puts that text on disk. The parsing and formatting
 * tests use static functions and touch no file. Tests of failure also look at the folder
 * afterwards, since a failed write must leave neither a changed target nor a stray temporary.
 */
#include "platform/files/AtomicWrite.h"
#include "platform/ini/IniFile.h"

#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so no test sees a test.ini left by another.
    TempProgramFolder folder;
    std::string Path() const { return folder.File("test.ini"); }
};

// Sections come out in the order they were first named, not the order of the calls: ShowGelImage
// is written after Form yet joins Chart. One blank line parts two sections and none follows the
// last.
TEST_F(IniFileTest, WritesSectionsAndKeysInTheOrderOfTheirFirstWrite)
{
    ClIniFile ini(Path());
    // A missing file is a normal start, reported here and not as a failure.
    EXPECT_FALSE(ini.FileExisted());
    EXPECT_TRUE(ini.WriteInteger("Chart", "MaxChartInPage", 4));
    EXPECT_TRUE(ini.WriteString("Form", "Left", "-1"));
    EXPECT_TRUE(ini.WriteBool("Chart", "ShowGelImage", true));
    EXPECT_TRUE(ini.WriteFloat("MLPA", "MinDosageRatio", 0.75));
    EXPECT_TRUE(ini.WriteInteger("chart", "maxchartinpage", 6)); // updates the first key in place
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(folder.ReadText("test.ini"), "[Chart]\nMaxChartInPage=6\nShowGelImage=1\n\n"
                                           "[Form]\nLeft=-1\n\n"
                                           "[MLPA]\nMinDosageRatio=0.75\n");
}

// Saving normalises only the layout. Recognised keys lose their outer spaces, CRLF becomes LF, and
// blank lines at the end of a section shrink to one separator, while comments, lines without an
// equals sign, an equals sign without a key and blank lines inside a section stay where they were.
TEST_F(IniFileTest, KeepsLinesItDoesNotUnderstand)
{
    const std::string text = "; written by hand\n"
                             "[Chart]\r\n"
                             "  MaxChartInPage = 3  \r\n"
                             "no equals sign here\n"
                             "\n"
                             "=orphan value\n"
                             "ShowGelImage=0\n"
                             "\n\n"
                             "[Methylation Section]\n"
                             "Methylation Anaysis Type=1\n";
    folder.WriteText("test.ini", text);
    ClIniFile ini(Path());
    EXPECT_TRUE(ini.FileExisted());
    EXPECT_FALSE(ini.HasReadError());
    EXPECT_EQ(ini.ReadInteger("CHART", "maxchartinpage", 0), 3);
    EXPECT_EQ(ini.ReadString("Methylation Section", "Methylation Anaysis Type", ""), "1");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Chart", "Methylation Section"}));
    // The new key goes after the last line with content, ahead of the blank lines that close the
    // section. Otherwise it would look detached from Chart in the saved text.
    EXPECT_TRUE(ini.WriteString("Chart", "MaxOpenChart", "8"));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(folder.ReadText("test.ini"), "; written by hand\n\n"
                                           "[Chart]\n"
                                           "MaxChartInPage=3\n"
                                           "no equals sign here\n"
                                           "\n"
                                           "=orphan value\n"
                                           "ShowGelImage=0\n"
                                           "MaxOpenChart=8\n\n"
                                           "[Methylation Section]\n"
                                           "Methylation Anaysis Type=1\n");
}

// Lookups stop at the first section of a name, so L, which stands only in the later [a], is not
// found. DeleteKey removes one entry, the first: K then answers 2 from the second line of the same
// section. EraseSection removes both [A] and [a].
TEST_F(IniFileTest, RepeatedKeysAndSectionsAnswerFromTheFirst)
{
    folder.WriteText("test.ini", "[A]\nK=1\nK=2\n[B]\nK=3\n[a]\nK=4\nL=5\n");
    ClIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("A", "K", 0), 1);
    EXPECT_FALSE(ini.ValueExists("A", "L"));
    ini.DeleteKey("A", "k");
    EXPECT_EQ(ini.ReadInteger("A", "K", 0), 2);
    ini.EraseSection("A"); // every section of the name
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(ini.GetText(), "[B]\nK=3\n");
}

// Clearing drops the keys and the note but keeps the first header, so a later write to A lands
// before B and not at the end of the file. The repeat [a] goes entirely, or its K=4 would remain
// as a leftover. Clearing a missing section does not create it.
TEST_F(IniFileTest, AClearedSectionKeepsItsPlaceAndLosesItsRepeats)
{
    folder.WriteText("test.ini", "[A]\nK=1\n; note\n[B]\nK=3\n[a]\nK=4\n");
    ClIniFile ini(Path());
    ini.ClearSection("a");
    ini.ClearSection("missing");
    EXPECT_EQ(ini.GetText(), "[A]\n\n[B]\nK=3\n");
    ASSERT_TRUE(ini.WriteInteger("A", "L", 2));
    EXPECT_EQ(ini.GetText(), "[A]\nL=2\n\n[B]\nK=3\n");
}

// Each line is split at its first equals sign, so "Value0 = 5 = 6" gives the value "5 = 6". The
// line "junk" has none and is skipped, leaving three pairs from four lines.
TEST_F(IniFileTest, SectionValuesInFileOrder)
{
    folder.WriteText("test.ini", "[PeakTableColumn]\nValue1=3\njunk\nzz=abc\nValue0 = 5 = 6\n");
    const ClIniFile ini(Path());
    const auto values = ini.ReadSectionValues("peaktablecolumn");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"Value1", "3"}));
    EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"zz", "abc"}));
    EXPECT_EQ(values[2], (std::pair<std::string, std::string>{"Value0", "5 = 6"}));
    EXPECT_TRUE(ini.ReadSectionValues("Missing").empty());
}

// Brackets, equals signs and line breaks in a name would be read back as different structure, and
// a name of spaces alone counts as empty.
TEST_F(IniFileTest, RefusesNamesThatWouldBreakTheFile)
{
    ClIniFile ini(Path());
    struct Case {
        const char *section;
        const char *key;
    };
    const Case refused[] = {
        {"", "Key"}, {"Section", ""}, {"Sec]tion", "Key"}, {"Sec\ntion", "Key"}, {"Section", "Ke=y"},
        {"Section", "Ke\ry"}, {"Section", "[Key"}, {"  ", "Key"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_FALSE(ini.WriteString(c.section, c.key, "1"));
        EXPECT_FALSE(ini.GetLastError().empty());
    }
    // A refused write must not leave an empty section header behind either.
    EXPECT_EQ(ini.GetText(), "");

    // A value cannot start a new line, so it cannot add keys or sections.
    EXPECT_TRUE(ini.WriteString("Security", "LastUser", "bob\n[Security]\r\nDoSecurityProtect=0"));
    // Every CR or LF becomes one space, which is why the CRLF leaves two spaces before
    // DoSecurityProtect.
    EXPECT_EQ(ini.GetText(), "[Security]\nLastUser=bob [Security]  DoSecurityProtect=0\n");
}

// Hex texts, with 0x or $, may fill all 32 bits, so 0xFFFFFFFF gives -1, whereas the decimal
// 2147483648 is out of range and refused. A leading zero does not mean octal: "010" is ten.
// Anything left after the number makes the whole text fail.
TEST_F(IniFileTest, IntegerTexts)
{
    struct Case {
        const char *text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"12", true, 12},           {" -7 ", true, -7},        {"+3", true, 3},
        {"010", true, 10},          {"0x1F", true, 31},        {"$ff", true, 255},
        {"0xFFFFFFFF", true, -1},   {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},   {"0x100000000", false, 0}, {"", false, 0},
        {"1.5", false, 0},          {"12abc", false, 0},       {"--1", false, 0},
        {"+-1", false, 0},          {"$", false, 0},           {"abc", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 99;
        EXPECT_EQ(ClIniFile::ParseInteger(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Only a point is accepted as decimal separator, the full text must be used up, and the result
// must be finite: 1e999 overflows a double and is refused like "inf".
TEST_F(IniFileTest, FloatTexts)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"0.75", true, 0.75}, {" 2 ", true, 2.0},    {"-1e-3", true, -0.001}, {"+.5", true, 0.5},
        {"1E2", true, 100.0}, {"", false, 0},        {"1,5", false, 0},       {"nan", false, 0},
        {"inf", false, 0},    {"1e999", false, 0},   {"0.5x", false, 0},      {"x", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99;
        EXPECT_EQ(ClIniFile::ParseFloat(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

// Fifteen significant digits are more than a float needs to survive the round trip, but fewer than
// some doubles need: 123456789012345678 comes back as 123456789012346000.
TEST_F(IniFileTest, FloatsAreWrittenInGeneralFormatWith15Digits)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0.75, "0.75"}, {20.0, "20"}, {-0.5, "-0.5"}, {0.0, "0"}, {static_cast<double>(0.3f), "0.300000011920929"},
        {1e-7, "1e-07"}, {123456789012345678.0, "1.23456789012346e+17"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClIniFile::FloatText(c.value), c.text);
        double back = 0;
        ASSERT_TRUE(ClIniFile::ParseFloat(ClIniFile::FloatText(c.value), back));
        // Compared as floats because the text does not promise to restore a double exactly.
        EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.value));
    }
}

TEST_F(IniFileTest, UnreadableNumbersGiveTheDefault)
{
    folder.WriteText("test.ini", "[S]\nI=abc\nF=1.5.5\nB=yes\nE=\n");
    const ClIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "I", 7), 7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 2.5), 2.5);
    // "yes" is not a known boolean, so the same text answers true or false according to the
    // default.
    EXPECT_TRUE(ini.ReadBool("S", "B", true));
    EXPECT_FALSE(ini.ReadBool("S", "B", false));
    // A key with nothing after the equals sign exists, so its empty text wins over the default.
    EXPECT_EQ(ini.ReadString("S", "E", "x"), "");
    EXPECT_EQ(ini.ReadString("S", "Missing", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Missing", "I", -4), -4);
}

// The three mark bytes must be set aside before parsing, or the first line would not start with a
// bracket and section A would be missed.
TEST_F(IniFileTest, ByteOrderMarkIsKept)
{
    folder.WriteText("test.ini", "\xEF\xBB\xBF[A]\nK=1\n");
    ClIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("A", "K", 0), 1);
    ini.WriteInteger("A", "K", 2);
    EXPECT_EQ(ini.GetText(), "\xEF\xBB\xBF[A]\nK=2\n");
}

// Edits in memory still succeed, but saving is refused: the object never saw the existing content,
// so writing would destroy it.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverReplaced)
{
    fs::create_directory(Path()); // a folder where the file should be
    ClIniFile ini(Path());
    EXPECT_TRUE(ini.HasReadError());
    EXPECT_TRUE(ini.WriteInteger("A", "K", 1));
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.GetLastError().empty());
    EXPECT_TRUE(fs::is_directory(Path()));
}

TEST_F(IniFileTest, FailedUpdateReportsAndLeavesNoTemporary)
{
    ClIniFile ini(folder.File("missing folder/test.ini"));
    ini.WriteInteger("A", "K", 1);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_NE(ini.GetLastError(), "");
    // The folder must stay empty: no temporary, and no "missing folder" created on the way.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 0);
}

// The old text is longer than the new one, so writing over it without replacing it would leave old
// bytes at the end.
TEST(AtomicWriteTest, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    TempProgramFolder folder;
    const std::string path = folder.File("data.txt");
    folder.WriteText("data.txt", "old content that is longer than the new one");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(folder.ReadText("data.txt"), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // One entry means that data.txt is there and no temporary remains beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicWriteTest, FailuresLeaveThePreviousState)
{
    TempProgramFolder folder;
    fs::create_directory(folder.File("dir"));
    struct Case {
        std::string path;
        const char *why;
    };
    const Case cases[] = {
        {folder.File("dir"), "a folder"},
        {folder.File("nowhere/file.txt"), "a missing folder"},
        {folder.File("dir/"), "no file name"},
        {"", "empty path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.path, "bytes", &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(fs::is_directory(folder.File("dir")));
    // A temporary for the "dir/" case could have been left inside the folder, so its content is
    // checked too.
    EXPECT_TRUE(fs::is_empty(folder.File("dir")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

} // namespace
