/*
 * Checks the exchange of size standards with a foreign XML format. Reading goes from file to
 * ClABISizeStandard and on to ClSizeStandard through ToSizeStandard; writing goes the other way
 * through FromSizeStandard. The record holds whole-number sizes, so fractions are lost on both
 * routes, though not by the same rounding. A file that cannot be read gives false, while one that
 * cannot be written throws.
 */
#include "PanelTestSupport.h"

#include "panels/model/ForeignSizeStandard.h"
#include "panels/model/SizeStandardXml.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given elements in the container and its two version elements, so a case only spells
// out the content of xmlSizeStandard.
std::string ForeignFile(const std::string &inner)
{
    return "<?xml version=\"1.0\"?>\n<SizeStandardContainer>\n  <appVersion>GeneMapper</appVersion>\n"
           "  <fileVersion>1.0</fileVersion>\n  <xmlSizeStandard>\n" +
           inner + "\n  </xmlSizeStandard>\n</SizeStandardContainer>\n";
}

TEST(ForeignSizeStandard, ReadsAndConverts)
{
    TempFolder folder;
    const std::string path = folder.File("GS.xml");
    // The sizes are out of order and one has a fraction, and there is a single flag for three
    // sizes, so order, rounding and list lengths can each be checked.
    WriteFileText(path, ForeignFile("<sizeStandardName>GS500</sizeStandardName><modifiedDate>d1</modifiedDate>"
                                "<creationDate>d2</creationDate><userName>u</userName><comments>c</comments>"
                                "<dyeIndex>4</dyeIndex><type>3</type><sizeStdDefinition>35</sizeStdDefinition>"
                                "<sizeStdDefinition>139.5</sizeStdDefinition><sizeStdDefinition>75.4"
                                "</sizeStdDefinition><scanDefinition>12.5</scanDefinition>"
                                "<sizeStdFlag>0</sizeStdFlag>"));
    ClABISizeStandard record;
    ASSERT_TRUE(ReadForeignSizeStandardXml(record, path));
    // The file says GeneMapper here, yet the record's field stays empty.
    EXPECT_EQ(record.AppVersion, "");
    EXPECT_EQ(record.Name, "GS500");
    EXPECT_EQ(record.ModifiedDate, "d1");
    EXPECT_EQ(record.CreationDate, "d2");
    EXPECT_EQ(record.UserName, "u");
    EXPECT_EQ(record.Comments, "c");
    EXPECT_EQ(record.DyeIndex, 4);
    EXPECT_EQ(record.Type, 3);
    // Sizes are rounded to the nearest whole number and keep the file's order: 139.5 becomes 140
    // and 75.4 becomes 75.
    EXPECT_EQ(record.Sizes, (std::vector<int32_t>{35, 140, 75}));
    EXPECT_EQ(record.Scans, std::vector<float>{12.5f});

    ClSizeStandard standard;
    // Set beforehand to show that the conversion leaves this field alone.
    standard.IDPeakIndex = 2;
    EXPECT_TRUE(record.ToSizeStandard(standard));
    EXPECT_EQ(standard.Name, "GS500");
    EXPECT_EQ(standard.Comment, "c");
    EXPECT_EQ(standard.DyeIndex, 4);
    EXPECT_EQ(standard.Sizes, (std::vector<float>{35.0f, 140.0f, 75.0f}));
    // The flag 0 in the file is not carried over. Each size gets flag 1, height 1000 and width 0,
    // so the lists stay as long as Sizes.
    EXPECT_EQ(standard.SIZESTDFLAG, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(standard.Heights, (std::vector<int32_t>{1000, 1000, 1000}));
    EXPECT_EQ(standard.Widths, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(standard.SizeComments.size(), 3u);
    EXPECT_EQ(standard.IDPeakIndex, 2);
}

TEST(ForeignSizeStandard, RefusedFiles)
{
    TempFolder folder;
    struct Case {
        const char *name;
        const char *content; // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"fourth child",
         "<C><appVersion/><fileVersion/><xmlSizeStandard/><extra/></C>"},
        {"damaged", "<C><appVersion/><fileVersion"},
        {"bad number", "<C><appVersion/><fileVersion/><xmlSizeStandard><dyeIndex>x</dyeIndex></xmlSizeStandard></C>"},
    };
    for (const Case &c : cases) {
        // Each case has its own file name, so the missing one cannot pick up a file written for
        // another case.
        const std::string path = folder.File(std::string(c.name) + ".xml");
        if (c.content)
            WriteFileText(path, c.content);
        ClABISizeStandard record;
        EXPECT_FALSE(ReadForeignSizeStandardXml(record, path)) << c.name;
    }
}

TEST(ForeignSizeStandard, ExportWritesTheFixedLayoutNamedAfterTheFile)
{
    TempFolder folder;
    ClSizeStandard standard;
    // This name must not reach the file: the exported name is the file name up to its first dot,
    // so "Std.GS500.xml" gives "Std".
    standard.Name = "GS500";
    standard.Comment = "a&b";
    standard.DyeIndex = 4;
    // Export drops the fraction, so 139.5 is written as 139, where reading the same number would
    // give 140. The size with flag 0 is written as well, and each size gets a scanDefinition of
    // 0.0.
    standard.Sizes = {35.0f, 139.5f};
    standard.SIZESTDFLAG = {1, 0};
    ClABISizeStandard record;
    record.FromSizeStandard(standard);
    const std::string path = folder.File("Std.GS500.xml");
    ASSERT_TRUE(WriteForeignSizeStandardXml(record, path));
    // The whole text is compared, so the blanks before the line ends count too.
    EXPECT_EQ(ReadFileText(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?> \r\n"
                              "<SizeStandardContainer> \r\n"
                              "    <appVersion></appVersion> \r\n"
                              "    <fileVersion></fileVersion> \r\n"
                              "    <xmlSizeStandard> \r\n"
                              "        <sizeStandardName>Std</sizeStandardName>\r\n"
                              "        <modifiedDate></modifiedDate>\r\n"
                              "        <creationDate></creationDate>\r\n"
                              "        <userName>px</userName>\r\n"
                              "        <comments>a&amp;b</comments>\r\n"
                              "        <dyeIndex>4</dyeIndex>\r\n"
                              "        <type>1</type>\r\n"
                              "        <sizeStdDefinition>35</sizeStdDefinition>\r\n"
                              "        <sizeStdDefinition>139</sizeStdDefinition>\r\n"
                              "        <scanDefinition>0.0</scanDefinition>\r\n"
                              "        <scanDefinition>0.0</scanDefinition>\r\n"
                              "    </xmlSizeStandard> \r\n"
                              "</SizeStandardContainer> \r\n");

    // Reading back turns the escaped ampersand into a plain one again.
    ClABISizeStandard back;
    ASSERT_TRUE(ReadForeignSizeStandardXml(back, path));
    EXPECT_EQ(back.Name, "Std");
    EXPECT_EQ(back.Comments, "a&b");
    EXPECT_EQ(back.Sizes, (std::vector<int32_t>{35, 139}));
    EXPECT_EQ(back.UserName, "px");
    EXPECT_EQ(back.Type, 1);
}

// The foreign reader also accepts what SaveSizeStandardXml writes. Both sizes arrive whatever
// their flag, with 75.6 rounded to 76.
TEST(ForeignSizeStandard, OwnFormatAlsoReadsHere)
{
    TempFolder folder;
    ClSizeStandard standard;
    standard.Name = "Own";
    standard.Sizes = {50.0f, 75.6f};
    standard.SIZESTDFLAG = {0, 1};
    const std::string path = folder.File("own.xml");
    ASSERT_TRUE(SaveSizeStandardXml(standard, path));
    ClABISizeStandard record;
    ASSERT_TRUE(ReadForeignSizeStandardXml(record, path));
    EXPECT_EQ(record.Name, "Own");
    EXPECT_EQ(record.Sizes, (std::vector<int32_t>{50, 76}));
}

TEST(ForeignSizeStandard, WriteFailureThrows)
{
    TempFolder folder;
    ClABISizeStandard record;
    // The parent folders do not exist, so the file cannot be created.
    EXPECT_THROW(WriteForeignSizeStandardXml(record, folder.File("no/such/dir/x.xml")),
                 ClABISizeStandard::XFailedToWrite);
}

} // namespace
