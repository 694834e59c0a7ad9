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

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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

const St_CodisDateTime FixedNow{2025, 3, 7, 9, 5, 3, 250};

struct FixedClock {
    FixedClock() : previous(SetCodisClock([] { return FixedNow; })) {}
    ~FixedClock() { SetCodisClock(previous); }
    TCodisClock previous;
};

// A sample's CODIS block and peaks built by hand: markers[m] lists the allele names.
struct HandSample {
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
        cap.Codis = &codis;
        cap.MarkerPeaks = &peaks;
        std::strcpy(codis.Fields[cfSpecimenNumber], name.c_str());
    }
    St_CodisSpecimen codis;
    TCodisMarkerPeaks peaks;
    std::vector<std::unique_ptr<St_AllelePeak>> owned;
    St_CodisImportCap cap;
};

St_CmfImport WindowHeader(const std::string &imagingSystem = "Plexotrace")
{
    St_CmfImport header;
    header.SourceORI = "SRC01";
    header.DestinationORI = "DST01";
    header.ImagingSystemOrg = "Forensic";
    header.ImagingSystem = imagingSystem;
    return header;
}

const char *const RefusalTail = " can't be exported. Please check below reasons:\n"
                                "1.Specimens are limited to 32 loci per specimen.\n"
                                "2.Loci are limited to 8 alleles per locus...";

bool HasXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

bool PassesSchema(const std::string &path)
{
    const std::string command = "xmllint --noout --schema '" + TestDataPath("codis/CODIS-32.AppendixBexample.xsd") +
                                "' '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(CodisLocusNameTest, MapsThePentaAndAmelogeninSpellingsOnly)
{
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
    int count = -1;
    ASSERT_EQ(ExportCmf1({a.cap}, WindowHeader("Hand Reader"), folder.File("a.dat"), &count), 1);
    EXPECT_EQ(count, 1);
    const std::vector<std::string> expected = {
        "1.0", "1", "Import", "SRC01", "DST01", "07-Mar-2025 9:5:3", "My BioCompany", "My DNA Machine", "1",
        "DNA Analysis Result", "1.0", "PCR", "S1", "0", "Convicted Offender", "UNSPECIFIED", "NOT SPECD",
        "UNSPECIFIED", "1", "Penta D", "1", "Hand Reader", "02-11-2024", "16:7:9", "2", "9", "12"};
    EXPECT_EQ(ReadLines(folder.File("a.dat")), expected);
}

TEST(Cap2CodisTest, SelectionAndLimitsInBothFormats)
{
    FixedClock clock;
    std::vector<std::pair<std::string, std::vector<std::string>>> wide;
    for (int m = 0; m < 33; ++m)
        wide.push_back({"M" + std::to_string(m), m == 0 ? std::vector<std::string>{"7"} : std::vector<std::string>{}});
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::vector<std::string>>> markers;
        bool selected;
        int cmf1Markers;      // -1: no packet
        int cmf3Loci;         // -1: no specimen
        bool refused;
    };
    const std::vector<Case> cases = {
        {"two markers", {{"TH01", {"8", "9.3"}}, {"FGA", {"23"}}}, true, 2, 2, false},
        {"not selected", {{"TH01", {"8"}}}, false, -1, -1, false},
        {"nine peaks at one marker", {{"TH01", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}}}, true, 1, -1, true},
        {"eight peaks at one marker", {{"TH01", {"1", "2", "3", "4", "5", "6", "7", "8"}}}, true, 1, 1, false},
        {"all marker lists empty", {{"TH01", {}}, {"FGA", {}}}, true, 0, 0, false},
        {"no marker lists", {}, true, 0, -1, true},
        {"33 markers", wide, true, 1, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ClRecordingMessageSink messages;
        HandSample s("Spec-1", c.markers);
        s.codis.Flag = c.selected;
        int count1 = -1, count3 = -1;
        ASSERT_EQ(ExportCmf1({s.cap}, WindowHeader(), folder.File("f.dat"), &count1), 1);
        ASSERT_EQ(ExportCmf3({s.cap}, WindowHeader(), folder.File("f.xml"), &count3), 1);
        const std::vector<std::string> lines = ReadLines(folder.File("f.dat"));
        EXPECT_EQ(count1, c.cmf1Markers < 0 ? 0 : 1);
        if (c.cmf1Markers < 0) {
            EXPECT_EQ(lines.size(), 9u);
            EXPECT_EQ(lines.back(), "0");
        } else {
            ASSERT_GT(lines.size(), 18u);
            EXPECT_EQ(lines[18], std::to_string(c.cmf1Markers));
        }
        const std::string xml = ReadBytes(folder.File("f.xml"));
        EXPECT_EQ(count3, c.cmf3Loci < 0 ? 0 : 1);
        std::size_t loci = 0;
        for (std::size_t at = xml.find("<LOCUS>"); at != std::string::npos; at = xml.find("<LOCUS>", at + 1))
            ++loci;
        EXPECT_EQ(xml.find("<SPECIMEN>") != std::string::npos, c.cmf3Loci >= 0);
        EXPECT_EQ(loci, std::size_t(std::max(c.cmf3Loci, 0)));
        if (c.refused) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, std::string("Spec-1 ") + RefusalTail);
            EXPECT_EQ(messages.shown[0].caption, "Codis Export");
            EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST(Cap2CodisTest, RefusedSpecimensAreNamedTogetherAndTheOthersWritten)
{
    FixedClock clock;
    TempFolder folder;
    ClRecordingMessageSink messages;
    const std::vector<std::string> nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    HandSample a("A", {{"TH01", nine}}), b("B", {{"TH01", {"8"}}}), c("C", {{"FGA", nine}});
    ASSERT_EQ(ExportCmf3({a.cap, b.cap, c.cap}, WindowHeader(), folder.File("f.xml")), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, std::string("A C ") + RefusalTail);
    const std::string xml = ReadBytes(folder.File("f.xml"));
    EXPECT_NE(xml.find("<SPECIMENID>B</SPECIMENID>"), std::string::npos);
    EXPECT_EQ(xml.find("<SPECIMENID>A</SPECIMENID>"), std::string::npos);
    EXPECT_NE(xml.find("<SUBMITDATETIME>2025-03-07T09:05:03.250</SUBMITDATETIME>"), std::string::npos);
    EXPECT_NE(xml.find("<READINGDATETIME>2024-11-02T16:07:09</READINGDATETIME>"), std::string::npos);
}

TEST(Cap2CodisTest, FailedWritesGiveMinusOne)
{
    TempFolder folder;
    HandSample a("A", {{"TH01", {"8"}}});
    EXPECT_EQ(ExportCmf3({a.cap}, WindowHeader(), folder.File("missing/f.xml")), -1);
    EXPECT_THROW(ExportCmf1({a.cap}, WindowHeader(), folder.File("missing/f.dat")), ClAnsiFileStream::XFailedToCreate);
}

TEST(Cap2CodisTest, ValuesOverTheSchemaLimitsOrWithControlCharactersAreNamed)
{
    HandSample a("A", {{"TH01", {"8"}}});
    struct Case {
        const char *name;
        std::function<void(St_CmfImport &, HandSample &)> change;
        const char *limitFault;
        const char *controlFault;
    };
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
             s.codis.Flag = 0;
             std::strcpy(s.codis.Fields[cfTissueType], "a\nb");
         },
         "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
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
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        project = new ClProject;
        ran = LoadAndRunIdentifiler(*project, IdentifilerRunPaths());
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete messages;
        delete folder;
    }
    std::vector<St_CodisImportCap> Caps()
    {
        std::vector<ClSample *> enabled;
        project->Samples.GetEnabledSamples(enabled);
        std::vector<St_CodisImportCap> caps = PrepareCodisImportCaps(enabled, "");
        for (St_CodisImportCap &cap : caps)
            cap.Codis->Flag = cap.Name != "Negative Control";
        return caps;
    }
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
    for (ClSample *sample : enabled)
        std::strcpy(sample->Codis.Fields[cfSpecimenNumber], "77");
    const std::vector<St_CodisImportCap> caps = PrepareCodisImportCaps(enabled, "");
    ASSERT_EQ(caps.size(), 4u);
    for (std::size_t n = 0; n < caps.size(); ++n) {
        EXPECT_STREQ(caps[n].Codis->Fields[cfSpecimenNumber], std::to_string(n + 1).c_str());
        EXPECT_EQ(caps[n].Codis->Fields[cfSampleName], enabled[n]->SampleInfo.Name);
        EXPECT_EQ(caps[n].Name, enabled[n]->GetSampleName());
        EXPECT_EQ(caps[n].MarkerPeaks, &enabled[n]->AlleleData.ActiveMarkerPeaks);
        EXPECT_EQ(caps[n].RunDate.Year, enabled[n]->SampleInfo.StartDate.Year);
        EXPECT_EQ(caps[n].RunDate.Minute, enabled[n]->SampleInfo.StartTime.Minute);
    }
}

TEST_F(RealCodisTest, ARunDateThatIsNoDateFallsBackToTheRunFilesDate)
{
    ASSERT_TRUE(ran);
    ClSample &sample = *project->Samples.GetItem(1);
    const St_RunDate kept = sample.SampleInfo.StartDate;
    sample.SampleInfo.StartDate.Month = 13;
    St_CodisDateTime fileDate;
    struct stat info {};
    ASSERT_EQ(::stat(sample.Path.c_str(), &info), 0);
    ASSERT_TRUE(CodisDateTimeFromTime(info.st_mtime, fileDate));
    const St_CodisDateTime date = CodisRunDate(sample, "");
    sample.SampleInfo.StartDate = kept;
    EXPECT_EQ(FormatCodisDateTime(date, "yyyy-mm-dd hh:mm:ss"), FormatCodisDateTime(fileDate, "yyyy-mm-dd hh:mm:ss"));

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
        messages->shown.clear();
        std::vector<St_CodisImportCap> caps = Caps();
        if (!c.specimenNumber.empty())
            std::strcpy(caps[1].Codis->Fields[cfSpecimenNumber], c.specimenNumber.c_str());
        St_CmfImport header;
        header.SourceORI = c.sourceOri;
        header.DestinationORI = "Lab ORI";
        header.ImagingSystemOrg = "Forensic";
        header.ImagingSystem = c.imagingSystem;
        int count = 0;
        ASSERT_EQ(ExportCmf3(caps, header, files.File("identifiler.xml"), &count), 1);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(FindCmf3LimitFault(caps, header).empty(), c.valid);
        EXPECT_EQ(PassesSchema(files.File("identifiler.xml")), c.valid);
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, std::string("Identifiler LADDER ") + RefusalTail);
    }
}

TEST_F(RealCodisTest, ThreeEnabledSamplesBecomeSpecimensOneToThree)
{
    ASSERT_TRUE(ran);
    struct CmfOneUi : ICodisExportUi {
        std::string path;
        std::vector<std::string> names;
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
            index = 2;
            return true;
        }
        void LogEvent(const std::string &, const std::string &) override {}
    };
    TempFolder files;
    CmfOneUi ui;
    ui.path = files.File("plate.dat");
    ClSample &negative = *project->Samples.GetItem(2);
    negative.Status.Disabled = 1;
    std::vector<ClSample *> enabled;
    project->Samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled) {
        std::strcpy(sample->Codis.Fields[cfSpecimenNumber], "9");
        sample->Codis.Flag = 1;
    }
    int type = 0;
    const bool exported = ExportProjectToCodis(project->GetStage(), enabled, "", type, ui);
    negative.Status.Disabled = 0;
    ASSERT_TRUE(exported);
    ASSERT_EQ(ui.names.size(), 3u);
    EXPECT_EQ(ui.names[1], "      Positive Control");
    const std::vector<std::string> lines = ReadLines(ui.path);
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[8], "3");
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i] == "DNA Analysis Result" && lines[i + 2] == "PCR")
            numbers.push_back(lines[i + 3]);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
    for (std::size_t n = 0; n < enabled.size(); ++n)
        EXPECT_STREQ(enabled[n]->Codis.Fields[cfSpecimenNumber], std::to_string(n + 1).c_str());
}
