// The CMF 3.0 file: the fixed layout, escaping and UTF-8 of values, and the
// failures that give false.
#include "modules/forensic/codis/CmfFileV3.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace {

// Reads without line end translation, as the CR LF ends are part of what is tested. A missing file
// reads as empty text.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A header without specimens, whose values must agree with HeaderText. The tests add specimens or
// replace single values.
ClCmfFileV3 Header()
{
    ClCmfFileV3 file;
    file.MessageType = "Import";
    file.DestinationORI = "Lab ORI";
    file.SourceLab = "Source ORI";
    file.SubmitByUserId = "Plexotrace";
    file.SubmitDateTime = "2024-05-31T14:03:07.250";
    return file;
}

// The text stops after the last header element and leaves the root element open. Each test that
// uses it appends its specimens, if there are some, and then the closing tag.
const char *const HeaderText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<CODISImportFile xmlns=\"urn:CODISImportFile-schema\">\r\n"
                               "    <HEADERVERSION>3.0</HEADERVERSION>\r\n"
                               "    <MESSAGETYPE>Import</MESSAGETYPE>\r\n"
                               "    <DESTINATIONORI>Lab ORI</DESTINATIONORI>\r\n"
                               "    <SOURCELAB>Source ORI</SOURCELAB>\r\n"
                               "    <SUBMITBYUSERID>Plexotrace</SUBMITBYUSERID>\r\n"
                               "    <SUBMITDATETIME>2024-05-31T14:03:07.250</SUBMITDATETIME>\r\n";

} // namespace

// HeaderText holds eight lines and the closing root tag is the ninth. An empty specimen list
// leaves no element behind.
TEST(CmfFileV3Test, WithoutSpecimensTheFileHasNineLines)
{
    TempFolder folder;
    ASSERT_TRUE(WriteCmf3Xml(Header(), folder.File("f.xml")));
    EXPECT_EQ(ReadBytes(folder.File("f.xml")), std::string(HeaderText) + "</CODISImportFile>\r\n");
}

TEST(CmfFileV3Test, SpecimensLociAndAllelesAreIndentedByLevel)
{
    TempFolder folder;
    ClCmfFileV3 file = Header();
    // The first specimen has a locus with two alleles, the second has no loci at all, so both the
    // nesting and the empty list are covered.
    file.Specimens.push_back({"1", "Convicted Offender", {{"TH01", "Plexotrace", "2025-03-07T09:05:03", {"8", "9.3"}}}});
    file.Specimens.push_back({"2", "Convicted Offender", {}});
    ASSERT_TRUE(WriteCmf3Xml(file, folder.File("f.xml")));
    // Each level adds four spaces: SPECIMEN has 4, LOCUS 8, ALLELE 12 and ALLELEVALUE 16. Every
    // allele gets an ALLELE element of its own, and the specimen without loci goes straight from
    // its category to its closing tag.
    const std::string expected = std::string(HeaderText) +
                                 "    <SPECIMEN>\r\n"
                                 "        <SPECIMENID>1</SPECIMENID>\r\n"
                                 "        <SPECIMENCATEGORY>Convicted Offender</SPECIMENCATEGORY>\r\n"
                                 "        <LOCUS>\r\n"
                                 "            <LOCUSNAME>TH01</LOCUSNAME>\r\n"
                                 "            <READINGBY>Plexotrace</READINGBY>\r\n"
                                 "            <READINGDATETIME>2025-03-07T09:05:03</READINGDATETIME>\r\n"
                                 "            <ALLELE>\r\n"
                                 "                <ALLELEVALUE>8</ALLELEVALUE>\r\n"
                                 "            </ALLELE>\r\n"
                                 "            <ALLELE>\r\n"
                                 "                <ALLELEVALUE>9.3</ALLELEVALUE>\r\n"
                                 "            </ALLELE>\r\n"
                                 "        </LOCUS>\r\n"
                                 "    </SPECIMEN>\r\n"
                                 "    <SPECIMEN>\r\n"
                                 "        <SPECIMENID>2</SPECIMENID>\r\n"
                                 "        <SPECIMENCATEGORY>Convicted Offender</SPECIMENCATEGORY>\r\n"
                                 "    </SPECIMEN>\r\n"
                                 "</CODISImportFile>\r\n";
    EXPECT_EQ(ReadBytes(folder.File("f.xml")), expected);
}

TEST(CmfFileV3Test, MarkupAndEightBitValuesReadBackAsTheyWereTyped)
{
    struct Case {
        std::string value;
        std::string read; // UTF-8
        // The count is of characters as typed, not of bytes or of escaped text: A&B counts 3
        // although its ampersand needs escaping, and the UTF-8 form of the name counts 6 although
        // it has 7 bytes.
        std::size_t characters;
    };
    // Input may be UTF-8 or Latin-1. In the last case E9 would have to be followed by continuation
    // bytes to be UTF-8, but E8 is none, so each byte is taken as one Latin-1 character.
    const std::vector<Case> cases = {
        {"A&B", "A&B", 3},
        {"<SPECIMEN>x</SPECIMEN>", "<SPECIMEN>x</SPECIMEN>", 22},
        {"\"q\" 'a' >", "\"q\" 'a' >", 9},
        {"M\xfcller", "M\xc3\xbcller", 6},        // Latin-1
        {"M\xc3\xbcller", "M\xc3\xbcller", 6},    // already UTF-8
        {"\xe9\xe8", "\xc3\xa9\xc3\xa8", 2},      // Latin-1 that is no UTF-8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.read);
        TempFolder folder;
        ClCmfFileV3 file = Header();
        // The same value goes into a header element and into a specimen, so the escaping is
        // checked in both places.
        file.SourceLab = c.value;
        file.Specimens.push_back({c.value, "Convicted Offender", {}});
        ASSERT_TRUE(WriteCmf3Xml(file, folder.File("f.xml")));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(folder.File("f.xml").c_str()));
        const pugi::xml_node root = doc.child("CODISImportFile");
        // child_value gives only text that belongs directly to the element. Had the markup in a
        // value been written unescaped, it would have become a nested element and the text would
        // not match.
        EXPECT_EQ(root.child_value("SOURCELAB"), c.read);
        EXPECT_EQ(std::distance(root.children("SPECIMEN").begin(), root.children("SPECIMEN").end()), 1);
        EXPECT_EQ(root.child("SPECIMEN").child_value("SPECIMENID"), c.read);
        EXPECT_EQ(XmlCharacterCount(c.value), c.characters);
    }
}

TEST(CmfFileV3Test, FailuresGiveFalseAndKeepThePreviousFile)
{
    TempFolder folder;
    // Unlike the CMF 1.0 writer, which throws when the file can't be created, this one returns
    // false.
    EXPECT_FALSE(WriteCmf3Xml(Header(), folder.File("missing/f.xml")));
    {
        std::ofstream old(folder.File("f.xml"), std::ios::binary);
        old << "previous";
    }
    // The list covers line breaks, a tab, a control character and the UTF-8 forms of U+FFFE and
    // U+FFFF. One such character in a specimen number is enough to refuse the whole file.
    for (const char *bad : {"a\rb", "a\nb", "a\tb", "a\x01", "a\xEF\xBF\xBE", "a\xEF\xBF\xBF"}) {
        ClCmfFileV3 file = Header();
        file.Specimens.push_back({bad, "Convicted Offender", {}});
        EXPECT_FALSE(WriteCmf3Xml(file, folder.File("f.xml")));
        // Checked after each bad value, as the old content has to survive every refused attempt.
        EXPECT_EQ(ReadBytes(folder.File("f.xml")), "previous");
    }
    std::ifstream full("/dev/full");
    // Where the device does not exist this last part is left out without a skip, since the rest of
    // the test has already counted. The long value goes to a target that opens but can't hold
    // data.
    if (full) {
        ClCmfFileV3 file = Header();
        file.SourceLab = std::string(100000, 'S');
        EXPECT_FALSE(WriteCmf3Xml(file, "/dev/full"));
    }
}

TEST(CmfFileV3Test, ReplacesAnExistingFile)
{
    TempFolder folder;
    {
        std::ofstream old(folder.File("f.xml"), std::ios::binary);
        // Old content longer than the new file, so that leftovers at the end would be seen.
        old << std::string(5000, 'x');
    }
    ASSERT_TRUE(WriteCmf3Xml(Header(), folder.File("f.xml")));
    EXPECT_EQ(ReadBytes(folder.File("f.xml")), std::string(HeaderText) + "</CODISImportFile>\r\n");
}
