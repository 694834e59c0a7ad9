// The CMF 1.0 file: line order, counts, CR LF ends, replaced files and the
// failures of creating and of writing.
#include "modules/forensic/codis/AnsiFileStream.h"
#include "modules/forensic/codis/CmfFile.h"
#include "modules/forensic/codis/CodisDateTime.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Binary mode keeps CR LF pairs as they are on disk, so the tests compare exact bytes. A file that
// can't be opened gives an empty string, so it shows up as a failed comparison and not as an error
// of its own.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every line gets its CR LF, the last one included, so two results can be joined with + and still
// form whole lines.
std::string Lines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// These values must match HeaderLines entry by entry. No packets are added here; a test that
// pushes one must also set PacketCount, because the writer goes by the counts and not by the list
// sizes.
ClCmfFile Header()
{
    ClCmfFile file;
    file.HeaderNumber = 1;
    file.MessageType = "Import";
    file.ImportMessage.SourceORI = "SRC01";
    file.ImportMessage.DestinationORI = "DST01";
    file.ImportMessage.SubmissionDateTime = "07-Mar-2025 9:5:3";
    file.ImportMessage.ImagingSystemOrg = "My BioCompany";
    file.ImportMessage.ImagingSystem = "My DNA Machine";
    return file;
}

St_CmfExportPacket Packet(std::vector<std::string> alleles)
{
    St_CmfExportPacket packet;
    packet.PacketType = "DNA Analysis Result";
    packet.Result.AnalysisType = "PCR";
    St_PCR &pcr = packet.Result.PCR;
    pcr.SpecimenNumber = "1";
    pcr.SpecimenText = "0";
    pcr.SpecimenCategory = "Convicted Offender";
    pcr.TissueType = "UNSPECIFIED";
    pcr.TissueForm = "NOT SPECD";
    pcr.PopulationGroup = "UNSPECIFIED";
    // The allele count is taken from the list, so both agree by default. A test that needs them to
    // differ changes AlleleCount afterwards.
    St_CmfMarkerReading reading{"Plexotrace", "07-03-2025", "9:5:3", int(alleles.size()), alleles};
    pcr.Markers.push_back({"D8S1179", 1, {reading}});
    pcr.MarkerCount = 1;
    return packet;
}

// The leading 1.0 has no counterpart in Header(). Index 3 is the source ORI, which a later test
// clears by that position.
const std::vector<std::string> HeaderLines = {"1.0", "1", "Import", "SRC01", "DST01", "07-Mar-2025 9:5:3",
                                              "My BioCompany", "My DNA Machine"};

} // namespace

// The 8 header lines are followed by 19 more: the packet count, the packet type, the values of the
// specimen, one marker, one reading and its two alleles. The counts 1, 1, 1 and 2 each stand
// directly before the entries they announce.
TEST(CmfFileTest, OneSpecimenWithOneMarkerIsTheTwentySevenLineExample)
{
    TempFolder folder;
    ClCmfFile file = Header();
    file.ImportMessage.Packets.push_back(Packet({"13", "14"}));
    file.ImportMessage.PacketCount = 1;
    ASSERT_TRUE(WriteCmf1(file, folder.File("one.dat")));
    std::vector<std::string> expected = HeaderLines;
    for (const char *line : {"1", "DNA Analysis Result", "1.0", "PCR", "1", "0", "Convicted Offender", "UNSPECIFIED",
                             "NOT SPECD", "UNSPECIFIED", "1", "D8S1179", "1", "Plexotrace", "07-03-2025", "9:5:3", "2",
                             "13", "14"})
        expected.push_back(line);
    // Checks the expected list itself, so a line lost while editing the test is noticed before the
    // files are compared.
    ASSERT_EQ(expected.size(), 27u);
    EXPECT_EQ(ReadBytes(folder.File("one.dat")), Lines(expected));
}

TEST(CmfFileTest, CountsDecideTheLinesAndEmptyValuesKeepThePositions)
{
    struct Case {
        const char *name;
        std::vector<std::string> alleles;
        bool emptyOri;
        std::vector<std::string> tail; // lines after the header values
    };
    // A tail of one line stands for a file without packets. The longer tails list just the first
    // lines of the packet; the rest of it is not compared.
    const std::vector<Case> cases = {
        {"no packets", {}, false, {"0"}},
        {"no alleles", {}, false, {"1", "DNA Analysis Result"}},
        {"empty source ORI", {"8"}, true, {"1", "DNA Analysis Result"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ClCmfFile file = Header();
        if (c.emptyOri)
            file.ImportMessage.SourceORI.clear();
        if (c.tail.size() > 1) {
            file.ImportMessage.Packets.push_back(Packet(c.alleles));
            file.ImportMessage.PacketCount = 1;
        }
        ASSERT_TRUE(WriteCmf1(file, folder.File("f.dat")));
        const std::string bytes = ReadBytes(folder.File("f.dat"));
        std::vector<std::string> head = HeaderLines;
        // An empty value still takes a line of its own, so the destination ORI stays on the fifth
        // line.
        if (c.emptyOri)
            head[3].clear();
        std::string expected = Lines(head) + Lines(c.tail);
        // Only the beginning is compared. If the file is shorter than expected, substr returns
        // what there is and the comparison fails.
        EXPECT_EQ(bytes.substr(0, expected.size()), expected);
        // Without packets nothing may follow the count 0, so the sizes must agree as well.
        if (c.tail.size() == 1) {
            EXPECT_EQ(bytes.size(), expected.size());
        }
        // With an empty allele list the allele count is the last line of the file, so its three
        // closing bytes are the digit 0, CR and LF.
        if (c.tail.size() > 1 && c.alleles.empty()) {
            EXPECT_EQ(bytes.substr(bytes.size() - 3), "0\r\n");
        }
    }
}

TEST(CmfFileTest, ReplacesAnExistingFile)
{
    TempFolder folder;
    {
        std::ofstream old(folder.File("f.dat"), std::ios::binary);
        // The old content is much longer than the new one. If the file were overwritten without
        // being cut, the remaining x characters would break the comparison.
        old << std::string(5000, 'x');
    }
    ASSERT_TRUE(WriteCmf1(Header(), folder.File("f.dat")));
    EXPECT_EQ(ReadBytes(folder.File("f.dat")), Lines(HeaderLines) + "0\r\n");
}

TEST(CmfFileTest, ACountBeyondItsListStopsAtTheFirstMissingEntryAndKeepsThePreviousFile)
{
    TempFolder folder;
    {
        std::ofstream old(folder.File("f.dat"), std::ios::binary);
        old << "previous";
    }
    ClCmfFile file = Header();
    file.ImportMessage.Packets.push_back(Packet({"13"}));
    // The count announces two alleles but the list holds one. The writer must fail on the second
    // one instead of writing a shorter list.
    file.ImportMessage.Packets[0].Result.PCR.Markers[0].Readings[0].AlleleCount = 2;
    file.ImportMessage.PacketCount = 1;
    EXPECT_THROW(WriteCmf1(file, folder.File("f.dat")), std::out_of_range);
    // The exception must leave the target as it was, so no half-written file takes the place of a
    // good one.
    EXPECT_EQ(ReadBytes(folder.File("f.dat")), "previous");
}

TEST(CmfFileTest, LongValuesAreWrittenWhole)
{
    TempFolder folder;
    ClCmfFile file = Header();
    file.ImportMessage.SourceORI = std::string(600, 'O');
    ASSERT_TRUE(WriteCmf1(file, folder.File("f.dat")));
    // The CR LF directly after the 600 characters shows that the value was neither cut nor split
    // over lines.
    EXPECT_NE(ReadBytes(folder.File("f.dat")).find(std::string(600, 'O') + "\r\n"), std::string::npos);
}

TEST(CmfFileTest, CreatingAndWritingFailuresAreReported)
{
    TempFolder folder;
    // Two ways to fail at creating: the folder does not exist, and the path names a folder instead
    // of a file.
    EXPECT_THROW(WriteCmf1(Header(), folder.File("missing/f.dat")), ClAnsiFileStream::XFailedToCreate);
    EXPECT_THROW(WriteCmf1(Header(), folder.Path().string()), ClAnsiFileStream::XFailedToCreate);
    // A full device: the buffered writes fail at the latest when the file is closed.
    std::ifstream full("/dev/full");
    // The skip leaves the test here, after both creation checks have already run.
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    ClCmfFile file = Header();
    file.ImportMessage.SourceORI = std::string(100000, 'O');
    // The device opens without trouble and refuses the data, so the error has to be the one for
    // writing, not the one for creating.
    EXPECT_THROW(WriteCmf1(file, "/dev/full"), ClAnsiFileStream::XWriteFailed);
}

TEST(CodisDateTimeTest, PatternsWithAFixedLocale)
{
    // Single-digit parts tell the short patterns from the padded ones: h gives 9 and hh gives 09.
    // Month 3 and minute 5 differ, so the two meanings of m can be told apart.
    const St_CodisDateTime t{2025, 3, 7, 9, 5, 3, 250};
    St_CodisLocale german = EnglishCodisLocale();
    // Index 2 is March, as the names count from zero. The change is made to a copy, so the English
    // names used by the other cases stay intact.
    german.ShortMonthNames[2] = "Mär";
    struct Case {
        const char *pattern;
        const St_CodisLocale *locale;
        const char *expected;
    };
    // The same letters serve as month and minute: in yyyy-mm-dd'T'hh:mm:ss.zzz the first mm gives
    // 03, while the one after hh gives 05. The quoted T is copied as it stands.
    const Case cases[] = {
        {"dd-mmm-yyyy h:m:s", &EnglishCodisLocale(), "07-Mar-2025 9:5:3"},
        {"dd-mmm-yyyy h:m:s", &german, "07-Mär-2025 9:5:3"},
        {"dd-mm-yyyy", &EnglishCodisLocale(), "07-03-2025"},
        {"h:m:s", &EnglishCodisLocale(), "9:5:3"},
        {"yyyy-mm-dd'T'hh:mm:ss.zzz", &EnglishCodisLocale(), "2025-03-07T09:05:03.250"},
        {"yyyy-mm-dd", &EnglishCodisLocale(), "2025-03-07"},
        {"hh:mm:ss", &EnglishCodisLocale(), "09:05:03"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatCodisDateTime(t, c.pattern, *c.locale), c.expected) << c.pattern;
}

TEST(CodisDateTimeTest, TheInstalledClockIsUsedUntilRemoved)
{
    // Installing a clock returns the one before it, which must be kept to be put back. Otherwise
    // the fixed time would stay in force for later tests of the same process.
    const TCodisClock previous = SetCodisClock([] { return St_CodisDateTime{2024, 5, 31, 14, 3, 7, 250}; });
    EXPECT_EQ(FormatCodisDateTime(CodisNow(), "yyyy-mm-dd'T'hh:mm:ss.zzz"), "2024-05-31T14:03:07.250");
    SetCodisClock(previous);
    EXPECT_GE(CodisNow().Year, 2024);
}
