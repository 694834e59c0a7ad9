// Allele calls as CODIS records: the locus names, the limits of CMF 3.0, the
// refusal message, the records of a project's samples and the real
// Identifiler project exported as CMF 3.0 and checked against the public schema.
#include "modules/forensic/codis/Cap2Codis.h"
#include "modules/forensic/codis/CodisExport.h"
#include "modules/forensic/codis/CodisHandOver.h"
#include "modules/forensic/codis/AnsiFileStream.h"

#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/AbifTestTraces.h"
#include "common/TempFolder.h"
#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// Reads the file in binary mode, so the \r\n line ends that ReadLines looks for arrive unchanged.
// A file that can't be opened gives an empty string, the same as an empty file, so callers check
// the export's result or the file's existence separately.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The time zone TZ names while the guard lives.
struct ZoneGuard {
    // Copies the old value of TZ before setenv, because the pointer from getenv may no longer hold
    // once the variable changes. The tzset call matters because localtime_r need not look at TZ by
    // itself.
    explicit ZoneGuard(const char *zone)
    {
        if (const char *tz = std::getenv("TZ"))
            previous = tz;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // An unset TZ and an empty TZ mean different things to the C library, so the optional keeps
    // them apart: no value removes the variable again, while an empty text is put back as it was.
    ~ZoneGuard()
    {
        if (previous)
            ::setenv("TZ", previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore TZ a second time, at the end of its own life, and could undo a zone set
    // in between.
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;
    std::optional<std::string> previous;
};

// Splits at \r\n: "a\r\nb\r\n" gives "a" and "b", and the closing \r\n adds no entry because start
// then equals the size. An empty line inside the file does become an empty entry, which tests
// count to show that the export writes none.
std::vector<std::string> ReadLines(const std::string &path)
{
    std::vector<std::string> lines;
    const std::string bytes = ReadBytes(path);
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The single-digit month, day, hour, minute and second show where a format pads: CMF 1.0 writes
// this moment as "07-Mar-2025 9:5:3", CMF 3.0 as "2025-03-07T09:05:03.250".
const St_CodisDateTime FixedNow{2025, 3, 7, 9, 5, 3, 250};

// Swaps in a clock that returns FixedNow and puts the earlier one back at the end of the scope, so
// it must be declared before the export whose time stamp is checked. SetCodisClock hands back the
// clock it replaces, which lets guards nest.
struct FixedClock {
    FixedClock() : previous(SetCodisClock([] { return FixedNow; })) {}
    ~FixedClock() { SetCodisClock(previous); }
    TCodisClock previous;
};

// A sample's CODIS block and peaks built by hand: markers[m] lists the allele names.
struct HandSample {
    // Builds one peak list for each marker, in the order given. The marker name is stored in the
    // peaks only, so a marker with no alleles leaves an empty, nameless list behind. With {"TH01",
    // {"8"}} the single peak is owned[0], which tests later rename through that index.
    HandSample(const std::string &name, const std::vector<std::pair<std::string, std::vector<std::string>>> &markers)
    {
        for (const auto &[marker, alleles] : markers) {
            peaks.emplace_back();
            for (const std::string &allele : alleles) {
                auto peak = std::make_unique<St_AllelePeak>();
                peak->SetMarkerName(marker.c_str());
                peak->SetAlleleName(allele.c_str());
                peaks.back().push_back(peak.get());
                owned.push_back(std::move(peak));
            }
        }
        cap.Name = name;
        cap.RunDate = {2024, 11, 2, 16, 7, 9, 0};
        // The record points into this object, so a copied cap sees later changes to codis and
        // peaks but must not outlive the HandSample. Moving a HandSample would leave these two
        // pointers at the old place.
        cap.Codis = &codis;
        cap.MarkerPeaks = &peaks;
        std::strcpy(codis.Fields[cfSpecimenNumber], name.c_str());
    }
    St_CodisSpecimen codis;
    TCodisMarkerPeaks peaks;
    // Holds the peaks alive; the lists in peaks carry plain pointers to them. Tests change a name
    // through owned and the export sees it through peaks.
    std::vector<std::unique_ptr<St_AllelePeak>> owned;
    St_CodisImportCap cap;
};

// Values that FindCmf3LimitFault accepts: the ORIs stay within 10 characters and the default
// imaging system within 20. Tests that want a fault change one field of the returned copy.
St_CmfImport WindowHeader(const std::string &imagingSystem = "Plexotrace")
{
    St_CmfImport header;
    header.SourceORI = "SRC01";
    header.DestinationORI = "DST01";
    header.ImagingSystemOrg = "Forensic";
    header.ImagingSystem = imagingSystem;
    return header;
}

// The export writes the refused names first, each followed by a space, and this text starts with a
// space too. Two refused specimens A and C therefore give "A C  can't be exported...", with two
// spaces before "can't".
const char *const RefusalTail = " can't be exported. Please check below reasons:\n"
                                "1.Specimens are limited to 32 loci per specimen.\n"
                                "2.Loci are limited to 8 alleles per locus...\n"
                                "3.Specimens need a specimen number, a CODIS specimen category and a named allele "
                                "at a CODIS locus.\n"
                                "4.Run dates must lie after 1900-01-01 00:00:00 and before 2079-06-06.";
// Shown alone when no specimen is selected. If specimens were selected but all refused, a line
// break, their names and RefusalTail follow it.
const std::string NoSpecimen = "No selected specimen can be exported to a CMF 3.0 file.";

// A shell that can't find the program ends with a non-zero status, so this is false where xmllint
// is missing and the schema checks are left out instead of failing.
bool HasXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// Any non-zero status gives false: an invalid file, an unreadable file or schema, or no xmllint at
// all. Callers therefore ask HasXmllint first. The paths stand in single quotes for the shell, so
// they must not contain a single quote themselves.
bool PassesSchema(const std::string &path)
{
    const std::string command = "xmllint --noout --schema '" + TestDataPath("codis/CODIS-32.AppendixBexample.xsd") +
                                "' '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(CodisLocusNameTest, MapsThePentaAndAmelogeninSpellingsOnly)
{
    // Rows with two equal texts pin names that must pass through unchanged. "AMEL" is one of them
    // although "am" is mapped, and "Penta-D" shows that a hyphen is not taken for the underscore.
    const std::pair<const char *, const char *> cases[] = {
        {"PentaD", "Penta D"}, {"penta_d", "Penta D"}, {"PENTA_D", "Penta D"}, {"PentaE", "Penta E"},
        {"Penta_E", "Penta E"}, {"am", "Amelogenin"},  {"AM", "Amelogenin"},  {"Penta-D", "Penta-D"},
        {"Penta D", "Penta D"}, {"AMEL", "AMEL"},      {"D8S1179", "D8S1179"}, {"", ""}};
    for (const auto &[name, mapped] : cases)
        EXPECT_EQ(MapCodisLocusName(name), mapped) << name;
}

TEST(Cap2CodisTest, Cmf1WritesThePlaceholdersAndTheImagingSystemAsReader)
{
    FixedClock clock;
    TempFolder folder;
    HandSample a("S1", {{"penta_d", {"9", "12"}}, {"TH01", {}}});
    // Starts at -1 so that the check for 1 proves the export set the count.
    int count = -1;
    ASSERT_EQ(ExportCmf1({a.cap}, WindowHeader("Hand Reader"), folder.File("a.dat"), &count), 1);
    EXPECT_EQ(count, 1);
    // Eight header texts and the packet count "1" fill entries 0 to 8; the packet starts at entry
    // 9 and its marker count is entry 18. That count is 1, not 2, because TH01 has no peaks. One
    // reading follows with the reader, the run date as day-month-year, the unpadded time and two
    // alleles.
    const std::vector<std::string> expected = {
        "1.0", "1", "Import", "SRC01", "DST01", "07-Mar-2025 9:5:3", "My BioCompany", "My DNA Machine", "1",
        "DNA Analysis Result", "1.0", "PCR", "S1", "0", "Convicted Offender", "UNSPECIFIED", "NOT SPECD",
        "UNSPECIFIED", "1", "Penta D", "1", "Hand Reader", "02-11-2024", "16:7:9", "2", "9", "12"};
    EXPECT_EQ(ReadLines(folder.File("a.dat")), expected);
}

TEST(Cap2CodisTest, SelectionLimitsAndNamedAllelesInBothFormats)
{
    FixedClock clock;
    // 33 marker lists, of which only the first holds a peak. CMF 1.0 writes that one marker, yet
    // CMF 3.0 refuses the specimen: the limit of 32 counts the marker lists, the empty ones
    // included.
    std::vector<std::pair<std::string, std::vector<std::string>>> wide;
    for (int m = 0; m < 33; ++m)
        wide.push_back({m == 0 ? "TH01" : "M" + std::to_string(m),
                        m == 0 ? std::vector<std::string>{"7"} : std::vector<std::string>{}});
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::vector<std::string>>> markers;
        bool selected;
        int cmf1Markers; // -1: no packet
        int cmf3Loci;    // -1: no specimen, so no file
        std::size_t cmf3Alleles;
    };
    // The two formats differ by design: CMF 1.0 takes nine alleles, a repeated locus or an
    // unlisted one as they are, while CMF 3.0 drops the whole specimen for any of these. Eight
    // alleles is the largest number that passes, and an unnamed peak counts in neither file.
    const std::vector<Case> cases = {
        {"two markers", {{"TH01", {"8", "9.3"}}, {"FGA", {"23"}}}, true, 2, 2, 3},
        {"not selected", {{"TH01", {"8"}}}, false, -1, -1, 0},
        {"nine peaks at one marker", {{"TH01", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}}}, true, 1, -1, 0},
        {"eight peaks at one marker", {{"TH01", {"1", "2", "3", "4", "5", "6", "7", "8"}}}, true, 1, 1, 8},
        {"all marker lists empty", {{"TH01", {}}, {"FGA", {}}}, true, 0, -1, 0},
        {"no marker lists", {}, true, 0, -1, 0},
        {"33 markers", wide, true, 1, -1, 0},
        // A peak without an allele name is no allele: neither file lists it.
        {"unnamed peaks beside named ones", {{"AMEL", {""}}, {"TH01", {"8", ""}}}, true, 1, 1, 1},
        {"only an unnamed peak", {{"AMEL", {""}}}, true, 0, -1, 0},
        {"a locus the schema does not list", {{"TH01", {"8"}}, {"D99S1", {"7"}}}, true, 2, -1, 0},
        {"one locus twice", {{"TH01", {"8"}}, {"TH01", {"9"}}}, true, 2, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ClRecordingMessageSink messages;
        HandSample s("Spec-1", c.markers);
        s.codis.Flag = c.selected;
        int count1 = -1, count3 = -1;
        ASSERT_EQ(ExportCmf1({s.cap}, WindowHeader(), folder.File("f.dat"), &count1), 1);
        // With its only specimen refused or not selected, the CMF 3.0 export returns -1, shows one
        // message and writes no file. The CMF 1.0 export of the same sample still succeeds and at
        // worst holds a header with no packets.
        EXPECT_EQ(ExportCmf3({s.cap}, WindowHeader(), folder.File("f.xml"), &count3), c.cmf3Loci < 0 ? -1 : 1);
        const std::vector<std::string> lines = ReadLines(folder.File("f.dat"));
        EXPECT_EQ(count1, c.cmf1Markers < 0 ? 0 : 1);
        // CMF 1.0 is read by line position, so an empty line, for instance from an unnamed peak,
        // would be taken for a value.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 0);
        if (c.cmf1Markers < 0) {
            // Without a packet the file ends after its header: eight texts and the packet count
            // "0".
            EXPECT_EQ(lines.size(), 9u);
            EXPECT_EQ(lines.back(), "0");
        } else {
            ASSERT_GT(lines.size(), 18u);
            // Entry 18 is the marker count: nine header lines come first, then the packet's type,
            // version, "PCR", specimen number and five more texts.
            EXPECT_EQ(lines[18], std::to_string(c.cmf1Markers));
        }
        if (c.cmf3Loci < 0) {
            EXPECT_FALSE(std::filesystem::exists(folder.File("f.xml")));
            ASSERT_EQ(messages.shown.size(), 1u);
            // A specimen that is not selected is not named among the refused ones; the user did
            // not ask for it.
            EXPECT_EQ(messages.shown[0].text, c.selected ? NoSpecimen + "\nSpec-1 " + RefusalTail : NoSpecimen);
            EXPECT_EQ(messages.shown[0].caption, "Codis Export");
            EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
            // The checks below read f.xml and the count of written specimens, and here there is no
            // file.
            continue;
        }
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(count3, 1);
        const std::string xml = ReadBytes(folder.File("f.xml"));
        // Counts the places where the text starts, moving on by one character after each hit.
        // "<LOCUS>" with its closing bracket does not match "<LOCUSNAME>", so the count gives loci
        // only.
        const auto occurrences = [&xml](const std::string &text) {
            std::size_t n = 0;
            for (std::size_t at = xml.find(text); at != std::string::npos; at = xml.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(occurrences("<LOCUS>"), std::size_t(c.cmf3Loci));
        EXPECT_EQ(occurrences("<ALLELEVALUE>"), c.cmf3Alleles);
        if (HasXmllint()) {
            EXPECT_TRUE(PassesSchema(folder.File("f.xml")));
        }
    }
}

TEST(Cap2CodisTest, SpecimensTheSchemaRefusesAreLeftOutNamedAndTheFileStaysValid)
{
    struct Case {
        const char *name;
        std::function<void(HandSample &)> change;
    };
    // Each change spoils one thing in an otherwise good specimen, so a refusal can have a single
    // cause. The category is compared exactly: "convicted offender" is refused although the same
    // words with capitals are accepted.
    const std::vector<Case> cases = {
        {"empty specimen number", [](HandSample &s) { s.codis.Fields[cfSpecimenNumber][0] = 0; }},
        {"empty category", [](HandSample &s) { s.codis.Fields[cfSpecimenCategory][0] = 0; }},
        {"category the schema does not list", [](HandSample &s) { std::strcpy(s.codis.Fields[cfSpecimenCategory], "Offender"); }},
        {"category in other letter case",
         [](HandSample &s) { std::strcpy(s.codis.Fields[cfSpecimenCategory], "convicted offender"); }},
        {"marker names the schema does not list", [](HandSample &s) { s.owned[0]->SetMarkerName("TH-01"); }},
        {"no allele name", [](HandSample &s) { s.owned[0]->SetAlleleName(""); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ClRecordingMessageSink messages;
        // Only A is spoiled. B stays good, which keeps the export going and shows that one refused
        // specimen does not cost the others their place in the file.
        HandSample a("A", {{"TH01", {"8"}}}), b("B", {{"FGA", {"23", "24"}}});
        c.change(a);
        int count = 0;
        ASSERT_EQ(ExportCmf3({a.cap, b.cap}, WindowHeader(), folder.File("f.xml"), &count), 1);
        EXPECT_EQ(count, 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, std::string("A ") + RefusalTail);
        // Refused specimens alone are no fault as long as one can still be written, so the check
        // stays silent for A and B together. For A alone nothing remains, and the same reasons
        // come back as the fault text.
        EXPECT_EQ(FindCmf3LimitFault({a.cap, b.cap}, WindowHeader()), "");
        EXPECT_EQ(FindCmf3LimitFault({a.cap}, WindowHeader()), NoSpecimen + "\nA " + RefusalTail);
        const std::string xml = ReadBytes(folder.File("f.xml"));
        EXPECT_NE(xml.find("<SPECIMENID>B</SPECIMENID>"), std::string::npos);
        // The search text stops after "TH" so that it catches both TH01 and the changed name
        // "TH-01".
        EXPECT_EQ(xml.find("<LOCUSNAME>TH"), std::string::npos);
        if (HasXmllint()) {
            EXPECT_TRUE(PassesSchema(folder.File("f.xml")));
        }
    }
}

// The schema takes reading dates after 1900-01-01T00:00:00 and before
// 2079-06-06T00:00:00; a specimen run at another date is left out and named.
TEST(Cap2CodisTest, RunDatesTheSchemaRefusesLeaveTheirSpecimenOut)
{
    struct Case {
        St_CodisDateTime date;
        bool exported;
        const char *written;
    };
    // Milliseconds are cut off, not rounded. 1900-01-01 00:00:00.999 thus becomes the excluded
    // bound itself and is refused, while 2079-06-05 23:59:59.999 stays a second below the upper
    // bound and is written. February 29 passes in 2020 and 2000 but not in 2019 or 1900, since a
    // century year is a leap year only when 400 divides it.
    const Case cases[] = {
        {{1900, 1, 1, 0, 0, 0, 0}, false, nullptr},
        {{1900, 1, 1, 0, 0, 0, 999}, false, nullptr}, // written to the second
        {{1899, 12, 31, 23, 59, 59, 0}, false, nullptr},
        {{1, 1, 1, 0, 0, 0, 0}, false, nullptr},
        {{1900, 1, 1, 0, 0, 1, 0}, true, "1900-01-01T00:00:01"},
        {{2079, 6, 5, 23, 59, 59, 999}, true, "2079-06-05T23:59:59"},
        {{2079, 6, 6, 0, 0, 0, 0}, false, nullptr},
        {{2100, 1, 1, 0, 0, 0, 0}, false, nullptr},
        {{9999, 12, 31, 23, 59, 59, 0}, false, nullptr},
        // Within the bounds but no calendar time.
        {{2016, 12, 31, 23, 59, 60, 0}, false, nullptr},
        {{2020, 4, 31, 12, 0, 0, 0}, false, nullptr},
        {{2019, 2, 29, 12, 0, 0, 0}, false, nullptr},
        {{1900, 2, 29, 12, 0, 0, 0}, false, nullptr},
        {{2020, 2, 29, 12, 0, 0, 0}, true, "2020-02-29T12:00:00"},
        {{2000, 2, 29, 12, 0, 0, 0}, true, "2000-02-29T12:00:00"},
        {{2020, 13, 1, 0, 0, 0, 0}, false, nullptr},
        {{2020, 0, 1, 0, 0, 0, 0}, false, nullptr},
        {{2020, 1, 0, 0, 0, 0, 0}, false, nullptr},
        {{2020, 1, 32, 0, 0, 0, 0}, false, nullptr},
        {{2020, 1, 1, 24, 0, 0, 0}, false, nullptr},
        {{2020, 1, 1, 12, 60, 0, 0}, false, nullptr},
        {{2020, 1, 1, 12, 0, -1, 0}, false, nullptr},
        {{2020, 1, 1, -1, 0, 0, 0}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(FormatCodisDateTime(c.date, "yyyy-mm-dd hh:mm:ss.zzz"));
        TempFolder folder;
        ClRecordingMessageSink messages;
        HandSample a("A", {{"TH01", {"8"}}}), b("B", {{"FGA", {"23", "24"}}});
        a.cap.RunDate = c.date;
        int count = 0;
        ASSERT_EQ(ExportCmf3({a.cap, b.cap}, WindowHeader(), folder.File("f.xml"), &count), 1);
        // B is exported in each case, so the count is 2 when A's date is accepted and 1 when it is
        // not.
        EXPECT_EQ(count, c.exported ? 2 : 1);
        const std::string xml = ReadBytes(folder.File("f.xml"));
        EXPECT_NE(xml.find("<SPECIMENID>B</SPECIMENID>"), std::string::npos);
        EXPECT_EQ(xml.find("<SPECIMENID>A</SPECIMENID>") != std::string::npos, c.exported);
        if (c.exported) {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_NE(xml.find(std::string("<READINGDATETIME>") + c.written + "</READINGDATETIME>"), std::string::npos);
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, std::string("A ") + RefusalTail);
            EXPECT_EQ(FindCmf3LimitFault({a.cap}, WindowHeader()), NoSpecimen + "\nA " + RefusalTail);
        }
        EXPECT_EQ(FindCmf3LimitFault({a.cap, b.cap}, WindowHeader()), "");
        if (HasXmllint()) {
            EXPECT_TRUE(PassesSchema(folder.File("f.xml")));
        }
    }
}

// A run file dated in the leap second 2016-12-31 23:59:60, read under a time
// zone that counts leap seconds: the run date falls back to the file's date,
// taken as the second before, and the specimen is written in a valid file.
TEST(Cap2CodisTest, AFileDatedInALeapSecondGivesTheSecondBefore)
{
    if (!std::filesystem::exists("/usr/share/zoneinfo/right/UTC"))
        GTEST_SKIP() << "no time zone with leap seconds (tzdata's right/UTC)";
    const ZoneGuard zone("right/UTC");
    // 2017-01-01 00:00:00 UTC without leap seconds; the zone's count lies some 27 s later.
    std::time_t leap = 0;
    // Looks for the first second that the zone shows as :60. The zone's own leap seconds shift its
    // count against the plain one, and a window of 60 seconds is wide enough to cover that shift.
    for (std::time_t t = 1483228800; t < 1483228800 + 60 && leap == 0; ++t) {
        std::tm parts{};
        if (::localtime_r(&t, &parts) && parts.tm_sec == 60)
            leap = t;
    }
    ASSERT_NE(leap, 0) << "right/UTC has no leap second at the end of 2016";

    TempFolder folder;
    ClSample sample;
    sample.Path = folder.File("run.fsa");
    std::ofstream(sample.Path) << "run";
    // Access and modification time are both set to the leap second with no fraction; the
    // modification time is the one the run date is taken from.
    const timespec times[2] = {{leap, 0}, {leap, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, sample.Path.c_str(), times, 0), 0);
    // Month 13 makes the date from the run header unusable, which forces CodisRunDate on to the
    // file's time.
    sample.SampleInfo.StartDate.Month = 13; // no date: the file's date is taken

    const St_CodisDateTime date = CodisRunDate(sample, "");
    // A time of 23:59:60 would be refused as no calendar time, see the date cases above. Taking it
    // as :59 keeps the specimen in the file.
    EXPECT_EQ(FormatCodisDateTime(date, "yyyy-mm-dd hh:mm:ss"), "2016-12-31 23:59:59");
    ClRecordingMessageSink messages;
    HandSample a("A", {{"TH01", {"8"}}});
    a.cap.RunDate = date;
    int count = 0;
    ASSERT_EQ(ExportCmf3({a.cap}, WindowHeader(), folder.File("f.xml"), &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(ReadBytes(folder.File("f.xml")).find("<READINGDATETIME>2016-12-31T23:59:59</READINGDATETIME>"),
              std::string::npos);
    if (HasXmllint()) {
        EXPECT_TRUE(PassesSchema(folder.File("f.xml")));
    }
}

// Run files dated beyond the years a calendar date holds (a tmpfs keeps such
// times): the run date falls back to the file's date, which no CMF 3.0 file
// accepts, so the specimen is left out and named, without an overflow.
TEST(Cap2CodisTest, AFileDatedBeyondTheCalendarsYearsIsLeftOutAndNamed)
{
    const ZoneGuard zone("UTC");
    struct Case {
        std::time_t time;
        int year;
    };
    // A year that does not fit is expected at the end of the int range it ran past, so a later
    // comparison with the schema's bounds still refuses it instead of meeting a wrapped value that
    // looks plausible.
    constexpr int maxYear = std::numeric_limits<int>::max(), minYear = std::numeric_limits<int>::min();
    // The C library counts years from 1900 in an int. The first time has the year 2147485547,
    // which is 2147483647 + 1900: its tm_year still fits, but adding 1900 does not. The next two
    // have no broken-down time at all, and the last is simply above the schema's range.
    const Case cases[] = {
        {67768036191676799, maxYear},                        // 2147485547-12-31 23:59:59: a year past an int
        {std::numeric_limits<std::time_t>::max(), maxYear},  // no local time at all
        {std::numeric_limits<std::time_t>::min(), minYear},
        {253402300800, 10000},                               // 10000-01-01 00:00:00
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.time));
        // A writable array, since mkstemp replaces the six X characters in place with the name it
        // chose.
        char path[] = "/dev/shm/plexo-codis-XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd < 0)
            GTEST_SKIP() << "no tmpfs at /dev/shm";
        ::close(fd);
        // Removes the file on each way out of the loop body: the next case, a skip or a failed
        // assertion.
        const std::unique_ptr<char, int (*)(const char *)> removed(path, ::unlink);
        const timespec times[2] = {{c.time, 0}, {c.time, 0}};
        struct stat info {};
        // A file system may clamp or refuse such times, so the stored time is read back before it
        // is relied on. If the very first case is not kept, the whole test is skipped; if a later
        // one is not, only that case is.
        if (::utimensat(AT_FDCWD, path, times, 0) != 0 || ::stat(path, &info) != 0 || info.st_mtime != c.time) {
            if (&c == cases)
                GTEST_SKIP() << "/dev/shm does not keep the time " << c.time;
            continue;
        }

        ClSample sample;
        sample.Path = path;
        sample.SampleInfo.StartDate.Month = 13; // no date: the file's date is taken
        HandSample a("A", {{"TH01", {"8"}}}), b("B", {{"FGA", {"23", "24"}}});
        a.cap.RunDate = CodisRunDate(sample, "");
        // Checked before the export, so a wrapped year fails here and not only through a missing
        // refusal.
        EXPECT_EQ(a.cap.RunDate.Year, c.year);
        TempFolder folder;
        ClRecordingMessageSink messages;
        int count = 0;
        ASSERT_EQ(ExportCmf3({a.cap, b.cap}, WindowHeader(), folder.File("f.xml"), &count), 1);
        EXPECT_EQ(count, 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, std::string("A ") + RefusalTail);
        if (HasXmllint()) {
            EXPECT_TRUE(PassesSchema(folder.File("f.xml")));
        }
    }
}

TEST(Cap2CodisTest, RefusedSpecimensAreNamedTogetherAndTheOthersWritten)
{
    FixedClock clock;
    TempFolder folder;
    ClRecordingMessageSink messages;
    // One allele more than CMF 3.0 allows at a locus.
    const std::vector<std::string> nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    HandSample a("A", {{"TH01", nine}}), b("B", {{"TH01", {"8"}}}), c("C", {{"FGA", nine}});
    ASSERT_EQ(ExportCmf3({a.cap, b.cap, c.cap}, WindowHeader(), folder.File("f.xml")), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    // Both refused specimens appear in a single message, in the order they were passed in,
    // although B stands between them.
    EXPECT_EQ(messages.shown[0].text, std::string("A C ") + RefusalTail);
    const std::string xml = ReadBytes(folder.File("f.xml"));
    EXPECT_NE(xml.find("<SPECIMENID>B</SPECIMENID>"), std::string::npos);
    EXPECT_EQ(xml.find("<SPECIMENID>A</SPECIMENID>"), std::string::npos);
    // The submission time comes from the clock and keeps its milliseconds; the reading time comes
    // from the run date and is written to the second.
    EXPECT_NE(xml.find("<SUBMITDATETIME>2025-03-07T09:05:03.250</SUBMITDATETIME>"), std::string::npos);
    EXPECT_NE(xml.find("<READINGDATETIME>2024-11-02T16:07:09</READINGDATETIME>"), std::string::npos);
}

TEST(Cap2CodisTest, FailedWritesGiveMinusOne)
{
    TempFolder folder;
    HandSample a("A", {{"TH01", {"8"}}});
    // The two exports report a target that can't be created in different ways: CMF 3.0 returns -1,
    // while CMF 1.0 lets the stream's exception through, so its callers must be ready to catch it.
    EXPECT_EQ(ExportCmf3({a.cap}, WindowHeader(), folder.File("missing/f.xml")), -1);
    EXPECT_THROW(ExportCmf1({a.cap}, WindowHeader(), folder.File("missing/f.dat")), ClAnsiFileStream::XFailedToCreate);
}

TEST(Cap2CodisTest, SpecimenNumbersThatAreNoStrictUtf8AreReadAsLatin1)
{
    struct Case {
        const char *name;
        std::string number, read; // read: the SPECIMENID as an XML reader sees it, in UTF-8
    };
    // Text that is not strict UTF-8 is taken byte by byte as Latin-1. \xC0\xAF would be "/" in a
    // form longer than needed, so it counts as the two characters U+00C0 and U+00AF. \xED\xA0\x80
    // would be the surrogate U+D800 and \xF4\x90\x80\x80 would be U+110000, one past the last code
    // point; \xF4\x8F\xBF\xBF is U+10FFFF itself and stays as it is.
    const std::vector<Case> cases = {
        {"UTF-8", "M\xC3\xBCller", "M\xC3\xBCller"},
        {"Latin-1", "M\xFCller", "M\xC3\xBCller"},
        {"overlong two-byte form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
        {"overlong four-byte form", "\xF0\x80\x80\xAF", "\xC3\xB0\xC2\x80\xC2\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        HandSample a(c.number, {{"TH01", {"8"}}});
        EXPECT_EQ(FindCmf3LimitFault({a.cap}, WindowHeader()), "");
        ASSERT_EQ(ExportCmf3({a.cap}, WindowHeader(), folder.File("f.xml")), 1);
        // Parsing the file compares the text that a reader receives, whatever form the export gave
        // it on disk.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(folder.File("f.xml").c_str()));
        EXPECT_EQ(std::string(doc.child("CODISImportFile").child("SPECIMEN").child_value("SPECIMENID")), c.read);
        if (HasXmllint()) {
            EXPECT_TRUE(PassesSchema(folder.File("f.xml")));
        }
    }
    // Characters XML does not allow: no file.
    for (const char *number : {"7\xEF\xBF\xBE", "7\xEF\xBF\xBF"}) {
        // Both endings are well-formed UTF-8, for U+FFFE and U+FFFF, so the reading as Latin-1
        // does not step in and the forbidden character remains.
        TempFolder folder;
        HandSample a(number, {{"TH01", {"8"}}});
        EXPECT_EQ(ExportCmf3({a.cap}, WindowHeader(), folder.File("f.xml")), -1);
        EXPECT_FALSE(std::filesystem::exists(folder.File("f.xml")));
    }
}

TEST(Cap2CodisTest, AFailedWriteKeepsThePreviousFileAndOnlyRegularFilesAreWritten)
{
    // Enough specimens for a file far larger than the previous one.
    std::vector<std::unique_ptr<HandSample>> samples;
    std::vector<St_CodisImportCap> caps;
    for (int i = 0; i < 40; ++i) {
        // The samples live on the heap because their caps point into them. Kept by value, they
        // would move when the vector grows, and the caps already collected would point at the old
        // places.
        samples.push_back(std::make_unique<HandSample>("S" + std::to_string(i),
                                                       std::vector<std::pair<std::string, std::vector<std::string>>>{
                                                           {"TH01", {"8", "9.3"}}, {"FGA", {"23", "24"}}}));
        caps.push_back(samples.back()->cap);
    }
    // Both formats go through the same steps below, so the rule that a failed write leaves the old
    // file alone holds for each of them.
    const std::function<int(const std::string &)> exports[] = {
        [&caps](const std::string &path) { return ExportCmf3(caps, WindowHeader(), path); },
        [&caps](const std::string &path) { return ExportCmf1(caps, WindowHeader(), path); },
    };
    const std::string previous = "the previous export\r\n";
    for (const auto &exportTo : exports) {
        TempFolder folder;
        const std::string path = folder.File("f");
        {
            std::ofstream out(path, std::ios::binary);
            out << previous;
        }
        // A full disk: writes beyond 1 KiB fail, in a child process.
        const pid_t child = ::fork();
        // The limit is set in a child because a lowered hard limit can't be raised again by an
        // ordinary process, and it would spoil the later writes of this test and the ones after
        // it.
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With the signal ignored, a write past the limit fails with an error, as on a full
            // disk. Otherwise the signal would end the child, and WIFEXITED below would be false.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Takes up whatever message the export shows in the child. The child then leaves
            // through _exit, which runs no destructors, so the temporary folder it shares with the
            // parent is not removed under the parent's feet.
            ClRecordingMessageSink quiet;
            ::_exit(exportTo(path) == 1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Status 1 means that the export reported something other than success; a status of 0
        // would mean that it claimed a file it could not have written.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // The old bytes must be complete, so the export may not empty or overwrite the target
        // before the new content is fully written.
        EXPECT_EQ(ReadBytes(path), previous);
        // A FIFO with a reader: refused, nothing sent down it.
        const std::string fifo = folder.File("pipe");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opened without blocking, as the call would otherwise wait for a writer. An open reader
        // also means that opening the FIFO for writing would succeed, so the refusal must come
        // from the kind of file and not from a missing reader.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(exportTo(fifo), -1);
        char byte = 0;
        // With no data in the FIFO, read returns 0 when no writer is left or -1 when one still
        // holds it open. Only a result of 1 would show that something was sent.
        EXPECT_LE(::read(reader, &byte, 1), 0);
        ::close(reader);
        // Without the limit the file is replaced as a whole.
        ASSERT_EQ(exportTo(path), 1);
        // Also proves that the limit of 1024 bytes in the child was one that this export had to
        // run into.
        EXPECT_GT(ReadBytes(path).size(), 1024u);
    }
}

TEST(Cap2CodisTest, ValuesOverTheSchemaLimitsOrWithControlCharactersAreNamed)
{
    HandSample a("A", {{"TH01", {"8"}}});
    struct Case {
        const char *name;
        std::function<void(St_CmfImport &, HandSample &)> change;
        // The text expected from FindCmf3LimitFault; an empty one means no fault. controlFault is
        // the same for FindCodisControlCharacter. The two checks are independent, so each case
        // states both results.
        const char *limitFault;
        const char *controlFault;
    };
    // Lengths count the characters of the value, not the escaped XML: the ORI with markup has
    // exactly 10 and passes, though it grows once & and < are escaped. The long imaging system has
    // 23 characters against a limit of 20. Characters that XML forbids are named as such even in a
    // category or marker name, where the value would otherwise only lead to a refused specimen.
    const std::vector<Case> cases = {
        {"window values", [](St_CmfImport &, HandSample &) {}, "", ""},
        {"default imaging system", [](St_CmfImport &h, HandSample &) { h.ImagingSystem = "Brindlecorex Plexotrace"; },
         "Imaging System Utilized is longer than 20 characters, the limit of CMF 3.0 files.", ""},
        {"source ORI of 11", [](St_CmfImport &h, HandSample &) { h.SourceORI = "ABCDEFGHIJK"; },
         "Source ORI is longer than 10 characters, the limit of CMF 3.0 files.", ""},
        {"ORI of 10 with markup", [](St_CmfImport &h, HandSample &) { h.DestinationORI = "A&B<C>D\"E'"; }, "", ""},
        {"destination ORI with a line break", [](St_CmfImport &h, HandSample &) { h.DestinationORI = "DST\r\n01"; },
         "", "Destination ORI holds a line break or another control character and can't be exported."},
        {"specimen number of 25",
         [](St_CmfImport &, HandSample &s) { std::strcpy(s.codis.Fields[cfSpecimenNumber], std::string(25, '7').c_str()); },
         "Specimen Number of A is longer than 24 characters, the limit of CMF 3.0 files.", ""},
        {"tissue type with a tab", [](St_CmfImport &, HandSample &s) { std::strcpy(s.codis.Fields[cfTissueType], "a\tb"); },
         "", "Tissue Type of A holds a line break or another control character and can't be exported."},
        {"allele of 11",
         [](St_CmfImport &, HandSample &s) { s.owned[0]->SetAlleleName("12345678901"); },
         "Allele 12345678901 at TH01 of A is longer than 10 characters, the limit of CMF 3.0 files.", ""},
        {"not selected",
         [](St_CmfImport &, HandSample &s) {
             // The line break placed in the tissue type goes unreported because the check for
             // control characters leaves out specimens that are not selected.
             s.codis.Flag = 0;
             std::strcpy(s.codis.Fields[cfTissueType], "a\nb");
         },
         "No selected specimen can be exported to a CMF 3.0 file.", ""},
        {"empty source ORI", [](St_CmfImport &h, HandSample &) { h.SourceORI.clear(); },
         "Source ORI is empty, which CMF 3.0 files do not allow.", ""},
        {"empty destination ORI", [](St_CmfImport &h, HandSample &) { h.DestinationORI.clear(); },
         "Destination ORI is empty, which CMF 3.0 files do not allow.", ""},
        {"empty imaging system", [](St_CmfImport &h, HandSample &) { h.ImagingSystem.clear(); },
         "Imaging System Utilized is empty, which CMF 3.0 files do not allow.", ""},
        {"U+FFFE in the destination ORI", [](St_CmfImport &h, HandSample &) { h.DestinationORI = "D\xEF\xBF\xBE"; },
         "Destination ORI holds a character that XML files do not allow.", ""},
        {"U+FFFF in a specimen number",
         [](St_CmfImport &, HandSample &s) { std::strcpy(s.codis.Fields[cfSpecimenNumber], "7\xEF\xBF\xBF"); },
         "Specimen Number of A holds a character that XML files do not allow.", ""},
        {"U+FFFE in a category",
         [](St_CmfImport &, HandSample &s) { std::strcpy(s.codis.Fields[cfSpecimenCategory], "\xEF\xBF\xBE"); },
         "Specimen Category of A holds a character that XML files do not allow.", ""},
        {"U+FFFF in an allele", [](St_CmfImport &, HandSample &s) { s.owned[0]->SetAlleleName("8\xEF\xBF\xBF"); },
         "Allele 8\xEF\xBF\xBF at TH01 of A holds a character that XML files do not allow.", ""},
        {"U+FFFE in a marker name", [](St_CmfImport &, HandSample &s) { s.owned[0]->SetMarkerName("TH\xEF\xBF\xBE"); },
         "Marker TH\xEF\xBF\xBE of A holds a character that XML files do not allow.", ""},
        // Bytes that are no strict UTF-8 are Latin-1 characters, which XML allows.
        {"U+FFFE's bytes in a text that is no UTF-8",
         [](St_CmfImport &, HandSample &s) { std::strcpy(s.codis.Fields[cfSpecimenNumber], "\xEF\xBF\xBE\xC0"); },
         "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sample and header are made anew for each case, since the change alters them and would
        // otherwise carry over into the next one.
        HandSample s("A", {{"TH01", {"8"}}});
        St_CmfImport header = WindowHeader();
        c.change(header, s);
        EXPECT_EQ(FindCmf3LimitFault({s.cap}, header), c.limitFault);
        EXPECT_EQ(FindCodisControlCharacter({s.cap}, header), c.controlFault);
    }
}

// The four real runs, run to allele calling once for the suite.
class RealCodisTest : public ::testing::Test {
protected:
    // The temporary folder and the message sink come first, so that they are in place while the
    // project is loaded and run. The result is kept in ran, which each test asserts before it
    // touches the project.
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        project = new ClProject;
        ran = LoadAndRunIdentifiler(*project, IdentifilerRunPaths());
    }
    // Undoes the setup in reverse: the project goes first, while the folder and the sink it ran
    // with still exist.
    static void TearDownTestSuite()
    {
        delete project;
        delete messages;
        delete folder;
    }
    // Prepares the records of the enabled samples and selects them all. The preparation numbers
    // the specimens from 1 again, so a test that wants its own specimen number has to set it after
    // this call.
    std::vector<St_CodisImportCap> Caps()
    {
        std::vector<ClSample *> enabled;
        project->Samples.GetEnabledSamples(enabled);
        std::vector<St_CodisImportCap> caps = PrepareCodisImportCaps(enabled, "");
        for (St_CodisImportCap &cap : caps)
            cap.Codis->Flag = 1;
        return caps;
    }
    // Shared by all tests of the suite, because running the four samples once for each test would
    // repeat the same work. A test that changes a sample must put it back, and one that counts
    // messages must first clear the sink.
    static inline TempProgramFolder *folder = nullptr;
    static inline ClRecordingMessageSink *messages = nullptr;
    static inline ClProject *project = nullptr;
    static inline bool ran = false;
};

TEST_F(RealCodisTest, TheRecordsAreNumberedInSampleOrderWithTheRunsDates)
{
    ASSERT_TRUE(ran);
    std::vector<ClSample *> enabled;
    ASSERT_EQ(project->Samples.GetEnabledSamples(enabled), 4);
    // A number that the preparation must replace; were it kept, the check for 1 to 4 below would
    // fail.
    for (ClSample *sample : enabled)
        std::strcpy(sample->Codis.Fields[cfSpecimenNumber], "77");
    const std::vector<St_CodisImportCap> caps = PrepareCodisImportCaps(enabled, "");
    ASSERT_EQ(caps.size(), 4u);
    for (std::size_t n = 0; n < caps.size(); ++n) {
        EXPECT_STREQ(caps[n].Codis->Fields[cfSpecimenNumber], std::to_string(n + 1).c_str());
        EXPECT_EQ(caps[n].Codis->Fields[cfSampleName], enabled[n]->SampleInfo.Name);
        EXPECT_EQ(caps[n].Name, enabled[n]->GetSampleName());
        // The record points at the sample's own peak lists and holds no copy, so the project must
        // outlive the records made from it.
        EXPECT_EQ(caps[n].MarkerPeaks, &enabled[n]->AlleleData.ActiveMarkerPeaks);
        EXPECT_EQ(caps[n].RunDate.Year, enabled[n]->SampleInfo.StartDate.Year);
        EXPECT_EQ(caps[n].RunDate.Minute, enabled[n]->SampleInfo.StartTime.Minute);
    }
}

TEST_F(RealCodisTest, ARunDateThatIsNoDateFallsBackToTheRunFilesDate)
{
    ASSERT_TRUE(ran);
    ClSample &sample = *project->Samples.GetItem(1);
    // The project is shared with the other tests, so the real date is put back as soon as the run
    // date has been taken.
    const St_RunDate kept = sample.SampleInfo.StartDate;
    sample.SampleInfo.StartDate.Month = 13;
    struct stat info {};
    ASSERT_EQ(::stat(sample.Path.c_str(), &info), 0);
    const St_CodisDateTime fileDate = CodisDateTimeFromTime(info.st_mtime);
    const St_CodisDateTime date = CodisRunDate(sample, "");
    sample.SampleInfo.StartDate = kept;
    EXPECT_EQ(FormatCodisDateTime(date, "yyyy-mm-dd hh:mm:ss"), FormatCodisDateTime(fileDate, "yyyy-mm-dd hh:mm:ss"));

    // Walks down the remaining sources for a sample without a usable date or run file. First the
    // file named by the second argument supplies its time; with that empty too, the clock does,
    // which is why FixedClock is needed here.
    ClSample missing;
    missing.Path = "/nonexistent/run.fsa";
    FixedClock clock;
    EXPECT_EQ(FormatCodisDateTime(CodisRunDate(missing, sample.Path), "yyyy-mm-dd hh:mm:ss"),
              FormatCodisDateTime(fileDate, "yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(FormatCodisDateTime(CodisRunDate(missing, ""), "yyyy-mm-dd hh:mm:ss.zzz"), "2025-03-07 09:05:03.250");
}

TEST_F(RealCodisTest, Cmf3ExportPassesThePublicSchema)
{
    ASSERT_TRUE(ran);
    if (!HasXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    struct Case {
        const char *name;
        std::string sourceOri, imagingSystem, specimenNumber;
        bool valid;
    };
    // The names with markup show that values are escaped, since a raw & or < would break the XML.
    // The last case is longer than the schema allows: the export still returns 1 and writes the
    // file, which then fails the schema. Only FindCmf3LimitFault reports it, so it has to be asked
    // before the export.
    const std::vector<Case> cases = {
        {"window values", "Source ORI", "Plexotrace", "", true},
        {"ampersand and bracket in the ORI", "S&<ORI>", "Plexotrace", "", true},
        {"ampersand and bracket in the imaging system", "Source ORI", "Plexo&<trace>", "", true},
        {"ampersand and bracket in a specimen number", "Source ORI", "Plexotrace", "2&<x>", true},
        {"default imaging system", "Source ORI", "Brindlecorex Plexotrace", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder files;
        // The sink is shared by the suite and keeps earlier messages, while the check below
        // expects exactly one.
        messages->shown.clear();
        std::vector<St_CodisImportCap> caps = Caps();
        // Entry 1 is the positive control, a specimen that is really written, so the markup
        // reaches the file. The number is set after Caps, which would have replaced it.
        if (!c.specimenNumber.empty())
            std::strcpy(caps[1].Codis->Fields[cfSpecimenNumber], c.specimenNumber.c_str());
        St_CmfImport header;
        header.SourceORI = c.sourceOri;
        header.DestinationORI = "Lab ORI";
        header.ImagingSystemOrg = "Forensic";
        header.ImagingSystem = c.imagingSystem;
        int count = 0;
        ASSERT_EQ(ExportCmf3(caps, header, files.File("identifiler.xml"), &count), 1);
        // Two of the four runs are written; the ladder and the negative control are refused and
        // named in the message.
        EXPECT_EQ(count, 2);
        EXPECT_EQ(FindCmf3LimitFault(caps, header).empty(), c.valid);
        EXPECT_EQ(PassesSchema(files.File("identifiler.xml")), c.valid);
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, std::string("Identifiler LADDER Negative Control ") + RefusalTail);
    }
}

// A run file dated 1900-01-01 00:00:00 is a date the run's header can hold
// but the schema refuses: its sample is named and the rest written.
TEST_F(RealCodisTest, ARunDatedAtTheSchemasLowerBoundIsLeftOutAndNamed)
{
    ASSERT_TRUE(ran);
    if (!HasXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    std::vector<ClSample *> enabled;
    project->Samples.GetEnabledSamples(enabled);
    const auto positive = std::find_if(enabled.begin(), enabled.end(),
                                       [](const ClSample *s) { return s->GetSampleName() == "Positive Control"; });
    ASSERT_NE(positive, enabled.end());
    // References into the shared project, so the changes below reach the sample itself and must be
    // undone.
    St_RunDate &date = (*positive)->SampleInfo.StartDate;
    St_RunTime &time = (*positive)->SampleInfo.StartTime;
    const St_RunDate keptDate = date;
    const St_RunTime keptTime = time;
    date = {1, 1, 1900};
    time = {};
    messages->shown.clear();
    // The run date is copied into the record at this point, so the sample's real date and time can
    // go back before the export and the records still carry the bound.
    const std::vector<St_CodisImportCap> caps = Caps();
    date = keptDate;
    time = keptTime;
    TempFolder files;
    int count = 0;
    ASSERT_EQ(ExportCmf3(caps, WindowHeader(), files.File("identifiler.xml"), &count), 1);
    // One fewer than with the real dates: the positive control joins the ladder and the negative
    // control among the refused.
    EXPECT_EQ(count, 1);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, std::string("Identifiler LADDER Positive Control Negative Control ") + RefusalTail);
    EXPECT_TRUE(PassesSchema(files.File("identifiler.xml")));
}

using TGenotype = std::map<std::string, std::vector<std::string>>;

// The positive control's CMF 3.0 specimen as locus -> alleles.
TGenotype Cmf3Genotype(const std::string &path, const std::string &specimenId)
{
    // Stays empty when the file can't be read or does not hold the specimen, so a comparison with
    // a known genotype fails in both cases. A locus without alleles adds no entry either.
    TGenotype genotype;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        return genotype;
    for (const pugi::xml_node specimen : doc.child("CODISImportFile").children("SPECIMEN")) {
        if (specimen.child_value("SPECIMENID") != specimenId)
            continue;
        for (const pugi::xml_node locus : specimen.children("LOCUS"))
            for (const pugi::xml_node allele : locus.children("ALLELE"))
                genotype[locus.child_value("LOCUSNAME")].push_back(allele.child_value("ALLELEVALUE"));
    }
    return genotype;
}

// The CMF 1.0 packet of the specimen as locus -> alleles; packets counts the packets read.
TGenotype Cmf1Genotype(const std::vector<std::string> &lines, const std::string &specimenNumber, int &packets)
{
    // CMF 1.0 has no tags, so the position alone says what a line means, and one wrong count
    // shifts all that follows. In a file like the one expected in the first export test, the
    // packet starts at entry 9, the specimen number is entry 12, the marker count entry 18 and the
    // allele count entry 24.
    TGenotype genotype;
    packets = 0;
    std::size_t at = 9; // "1.0", header number, "Import", five header texts, packet count
    // Past the end it returns an empty text, which number turns into 0. The loops then stop, so a
    // file cut short ends the reading instead of running beyond the lines.
    const auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string(); };
    const auto number = [&]() { return std::atoi(next().c_str()); };
    while (at < lines.size()) {
        // Counted from the packets found, not from the number in the header, so the caller's check
        // for 4 also shows that the counts inside the packets add up.
        ++packets;
        at += 3; // packet type, "1.0", "PCR"
        const std::string specimen = next();
        at += 5; // the other five PCR texts
        for (int m = number(); m > 0; --m) {
            const std::string locus = next();
            for (int r = number(); r > 0; --r) {
                at += 3; // reading by, date, time
                for (int a = number(); a > 0; --a) {
                    const std::string allele = next();
                    // Packets of other specimens are read line by line as well, since only their
                    // counts tell where the next packet starts.
                    if (specimen == specimenNumber)
                        genotype[locus].push_back(allele);
                }
            }
        }
    }
    return genotype;
}

TEST_F(RealCodisTest, AllFourRunsInBothFormatsAndThePositiveControlsKnownGenotype)
{
    ASSERT_TRUE(ran);
    // 9947A, with the shared panel's AMEL allele 1 for X.
    const TGenotype known = {
        {"D8S1179", {"13"}},      {"D21S11", {"30"}},       {"D7S820", {"10", "11"}}, {"CSF1PO", {"10", "12"}},
        {"D3S1358", {"14", "15"}}, {"TH01", {"8", "9.3"}},   {"D13S317", {"11"}},      {"D16S539", {"11", "12"}},
        {"D2S1338", {"19", "23"}}, {"D19S433", {"14", "15"}}, {"vWA", {"17", "18"}},    {"TPOX", {"8"}},
        {"D18S51", {"15", "19"}},  {"AMEL", {"1"}},          {"D5S818", {"11"}},       {"FGA", {"23", "24"}}};
    TempFolder files;
    messages->shown.clear();
    const std::vector<St_CodisImportCap> caps = Caps();
    const auto positive = std::find_if(caps.begin(), caps.end(),
                                       [](const St_CodisImportCap &cap) { return cap.Name == "Positive Control"; });
    ASSERT_NE(positive, caps.end());
    const std::string number = CodisText(*positive, cfSpecimenNumber);
    // The program's own named calls.
    TGenotype called;
    // Collects the calls straight from the peaks, with the same locus names as the export and
    // without unnamed peaks. It serves as a second reference: a file that matches called but not
    // known points at the allele calling, one that matches neither points at the export.
    for (const std::vector<St_AllelePeak *> &peaks : *positive->MarkerPeaks)
        for (const St_AllelePeak *peak : peaks)
            if (peak->AlleleName[0])
                called[MapCodisLocusName(peak->MarkerName)].push_back(peak->AlleleName);

    St_CmfImport header = WindowHeader();
    EXPECT_EQ(FindCmf3LimitFault(caps, header), "");
    int count = 0;
    ASSERT_EQ(ExportCmf3(caps, header, files.File("all.xml"), &count), 1);
    EXPECT_EQ(count, 2); // the positive control and the mixture
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, std::string("Identifiler LADDER Negative Control ") + RefusalTail);
    if (HasXmllint()) {
        EXPECT_TRUE(PassesSchema(files.File("all.xml")));
    }
    // A locus with two equal alleles appears with a single value, as in the known genotype:
    // D8S1179 has just "13".
    EXPECT_EQ(Cmf3Genotype(files.File("all.xml"), number), known);
    EXPECT_EQ(Cmf3Genotype(files.File("all.xml"), number), called);
    const std::string xml = ReadBytes(files.File("all.xml"));
    EXPECT_EQ(xml.find("<ALLELEVALUE></ALLELEVALUE>"), std::string::npos);

    ASSERT_EQ(ExportCmf1(caps, header, files.File("all.dat"), &count), 1);
    // All four runs are written here: CMF 1.0 does not apply the limits that keep the ladder and
    // the negative control out of the CMF 3.0 file.
    EXPECT_EQ(count, 4);
    const std::vector<std::string> lines = ReadLines(files.File("all.dat"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 0);
    int packets = 0;
    EXPECT_EQ(Cmf1Genotype(lines, number, packets), known);
    EXPECT_EQ(packets, 4);
}

TEST_F(RealCodisTest, ThreeEnabledSamplesBecomeSpecimensOneToThree)
{
    ASSERT_TRUE(ran);
    struct CmfOneUi : ICodisExportUi {
        std::string path;
        std::vector<std::string> names;
        // Stands in for the user: chooses numbering by sample index, notes the names shown in the
        // rows and confirms the form.
        bool RunCodisForm(ClCodisForm &form) override
        {
            form.SetSpecimenType(cstSampleIndex);
            for (const St_CodisRow &row : form.Rows)
                names.push_back(row.Cells[ccCap]);
            return true;
        }
        bool ChooseExportFile(const std::string &, const std::string &, std::string &chosen, int &index) override
        {
            chosen = path;
            // Selects the CMF 1.0 format, as the lines read below show.
            index = 2;
            return true;
        }
        void LogEvent(const std::string &, const std::string &) override {}
    };
    TempFolder files;
    CmfOneUi ui;
    ui.path = files.File("plate.dat");
    ClSample &negative = *project->Samples.GetItem(2);
    // Disabled before the samples are collected, so that the numbering has to close the gap: the
    // fourth run becomes specimen 3.
    negative.Status.Disabled = 1;
    std::vector<ClSample *> enabled;
    project->Samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled) {
        // The same old number for all three, which the export must replace by 1, 2 and 3.
        std::strcpy(sample->Codis.Fields[cfSpecimenNumber], "9");
        sample->Codis.Flag = 1;
    }
    int type = 0;
    const bool exported = ExportProjectToCodis(project->GetStage(), enabled, "", type, ui);
    // Put back before the first assertion, since a failed one leaves the test at once and the
    // shared project would stay with three samples.
    negative.Status.Disabled = 0;
    ASSERT_TRUE(exported);
    ASSERT_EQ(ui.names.size(), 3u);
    // The form's cell holds the name behind six spaces, which are part of the expected text.
    EXPECT_EQ(ui.names[1], "      Positive Control");
    const std::vector<std::string> lines = ReadLines(ui.path);
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[8], "3");
    std::vector<std::string> numbers;
    // Finds the start of a packet by its type and by "PCR" two lines further on; the specimen
    // number is the line after that. The bound i + 3 keeps all three reads inside the file.
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i] == "DNA Analysis Result" && lines[i + 2] == "PCR")
            numbers.push_back(lines[i + 3]);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
    // The new numbers must also stand in the samples' own records, not only in the file.
    for (std::size_t n = 0; n < enabled.size(); ++n)
        EXPECT_STREQ(enabled[n]->Codis.Fields[cfSpecimenNumber], std::to_string(n + 1).c_str());
}
