// A project of the four real Identifiler runs through the sample model's own
// steps: run to allele calling, saved, opened again and saved once more.
#include "settings/ProjectFileHeader.h"
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "RealPlate.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using Genotype = std::map<std::string, std::set<std::string>>;

// Opens in binary mode so that no byte is translated on any platform. A file that cannot be opened
// gives an empty string, not an error, so callers check the size or the content before they index
// into it.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Collects allele names by marker into sets, so the order of the peaks and repeated names do not
// affect a comparison. Peaks in the size standard's dye and undetermined peaks are passed over; a
// marker with no other peak has no key at all.
Genotype CalledAlleles(const ClSample &s)
{
    Genotype calls;
    for (const St_AllelePeak *p : s.AlleleData.AllelePeaks.GetVector())
        if (p->Dye != s.Status.StandardDye && p->QualityClass != qcUndetermined)
            calls[p->MarkerName].insert(p->AlleleName);
    return calls;
}

// Project files hold trace values as whole numbers from 0 to 65535.
bool SameStoredMatrix(const ClMatrix<float> &a, const ClMatrix<float> &b)
{
    // Compared first, because the loop indexes both matrices with the bounds of a.
    if (a.GetRowCount() != b.GetRowCount() || a.GetColCount() != b.GetColCount())
        return false;
    // The order of the arguments matters: a is the matrix in memory and is clamped, b is the one
    // read back and is only rounded. A value of -3.2 in a rounds to -3, clamps to 0 and matches a
    // stored 0; 12.6 matches 13.
    for (int r = 0; r < a.GetRowCount(); ++r)
        for (int c = 0; c < a.GetColCount(); ++c)
            if (std::clamp(std::lround(a.GetRow(r)[c]), 0L, 65535L) != std::lround(b.GetRow(r)[c]))
                return false;
    return true;
}

// One project for the whole suite: loading and running the real runs is the slow part.
class RealProjectTest : public ::testing::Test {
protected:
    // Runs the whole chain once and keeps the outcome of each step in a static, so that a test
    // asserts just the steps it depends on.
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        project = new ClProject;
        std::vector<int16_t> flags;
        loaded = project->LoadSampleFiles(IdentifilerRunPaths(), flags);
        // Set before the save: one test reads this text back and another searches the file's bytes
        // for it.
        project->Comments = "Identifiler plate";
        ran = RunIdentifiler(*project);
        // Copied straight after the run, since ProgressDlg is shared and later work may write to
        // it.
        for (const St_LogLine &line : ProgressDlg->Lines())
            log.push_back(line.Shown());
        path = folder->File("identifiler.BXF");
        saved = project->WriteProjectFile(path);
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete messages;
        delete folder;
        // The statics outlive the suite. If the suite is repeated in one process, old lines would
        // otherwise stay in front of the new ones and break the count of 9.
        log.clear();
    }

    static inline TempProgramFolder *folder = nullptr;
    static inline ClRecordingMessageSink *messages = nullptr;
    static inline ClProject *project = nullptr;
    static inline int loaded = 0;
    static inline bool ran = false;
    static inline bool saved = false;
    static inline std::vector<std::string> log;
    static inline std::string path;
};

TEST_F(RealProjectTest, RunsToAlleleCallingWithThePipelinesLog)
{
    ASSERT_EQ(loaded, 1);
    ASSERT_TRUE(ran);
    EXPECT_EQ(project->GetStage(), 1);
    EXPECT_EQ(project->Samples.ProcessState, 3);
    // Nine lines are one for the ladder, one heading, four samples, the calibration check, the
    // total and the time. This must be an ASSERT, as the lines below index up to log[8].
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[0], "Processing Ladder: Identifiler LADDER.fsa");
    EXPECT_EQ(log[1], "Processing Samples...");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(log[2 + k], project->Samples.GetItem(k)->GetDisplayName(true) + "...Completed.");
    EXPECT_EQ(log[6], "Checking Calibration...");
    EXPECT_EQ(log[7], "4 samples processed. ");
    // rfind with position 0 is a prefix test; the time that follows differs from run to run.
    EXPECT_EQ(log[8].rfind("Analysis Time: ", 0), 0u);
    for (const ClSample *sample : project->Samples.GetVector()) {
        EXPECT_TRUE(sample->IsSized()) << sample->Path;
        EXPECT_FALSE(sample->Status.Disabled) << sample->Path;
    }
}

TEST_F(RealProjectTest, CallsThePositiveControlsProfile)
{
    const ClSample *positive = nullptr;
    for (const ClSample *sample : project->Samples.GetVector())
        if (sample->GetDisplayName(false) == "Positive Control.fsa")
            positive = sample;
    ASSERT_NE(positive, nullptr);
    // The whole map is compared, so an extra marker or an extra allele fails just as a missing one
    // does. A marker whose two alleles are the same has one name in its set, as D8S1179 with 13.
    const Genotype expected = {
        {"D8S1179", {"13"}},      {"D21S11", {"30"}},   {"D7S820", {"10", "11"}}, {"CSF1PO", {"10", "12"}},
        {"D3S1358", {"14", "15"}}, {"TH01", {"8", "9.3"}}, {"D13S317", {"11"}},     {"D16S539", {"11", "12"}},
        {"D2S1338", {"19", "23"}}, {"D19S433", {"14", "15"}}, {"vWA", {"17", "18"}}, {"TPOX", {"8"}},
        {"D18S51", {"15", "19"}}, {"AMEL", {"1"}},      {"D5S818", {"11"}},       {"FGA", {"23", "24"}},
    };
    EXPECT_EQ(CalledAlleles(*positive), expected);
}

TEST_F(RealProjectTest, OpensAgainIdenticalAndSavesTheSameBytes)
{
    ASSERT_TRUE(saved);
    const std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 132u);
    // memcmp over 4 bytes takes in the zero byte after BFP, where a comparison as C strings would
    // stop. The size check above keeps the read within the data.
    EXPECT_EQ(std::memcmp(bytes.data(), "BFP\0", 4), 0);

    // The sink serves the whole suite, so messages of earlier tests are dropped before the check
    // that opening shows none.
    messages->shown.clear();
    ClProject opened;
    ASSERT_TRUE(ReadProjectFile(opened, path));
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(opened.GetStage(), 1);
    EXPECT_EQ(opened.Comments, "Identifiler plate");
    EXPECT_EQ(opened.Options, project->Options);
    EXPECT_EQ(opened.AnalysisType, IdentifilerAnalysisType);
    EXPECT_EQ(opened.ReferenceSample, 0);
    EXPECT_EQ(opened.StdColor, 4);
    EXPECT_EQ(opened.Panel.GetPanelName(), project->Panel.GetPanelName());
    EXPECT_EQ(opened.SizeStandard.Sizes, project->SizeStandard.Sizes);
    ASSERT_EQ(opened.Samples.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ClSample &a = *project->Samples.GetItem(i);
        const ClSample &b = *opened.Samples.GetItem(i);
        SCOPED_TRACE(a.Path);
        EXPECT_EQ(b.Path, a.Path);
        // The project in memory goes first, as SameStoredMatrix clamps its first argument.
        EXPECT_TRUE(SameStoredMatrix(a.RawData.Traces.GetMatrix(), b.RawData.Traces.GetMatrix()));
        EXPECT_TRUE(SameStoredMatrix(a.AlleleData.Traces.GetMatrix(), b.AlleleData.Traces.GetMatrix()));
        EXPECT_EQ(b.RawData.DataStart, a.RawData.DataStart);
        EXPECT_EQ(b.RawData.DataEnd, a.RawData.DataEnd);
        EXPECT_EQ(b.MatchedPoints, a.MatchedPoints);
        EXPECT_EQ(b.Status.SizeCallScore, a.Status.SizeCallScore);
        EXPECT_EQ(CalledAlleles(b), CalledAlleles(a));
        EXPECT_EQ(b.AlleleData.AllelePeaks.GetCount(), a.AlleleData.AllelePeaks.GetCount());
        // Samples must point at the panel and standard of the project they were read into, not at
        // those of the project that was saved.
        EXPECT_EQ(b.Panel, &opened.Panel);
        EXPECT_EQ(b.SizeStandard, &opened.SizeStandard);
    }

    // A second name keeps the first file as it was for the other tests that read path.
    const std::string again = folder->File("again.BXF");
    ASSERT_TRUE(opened.WriteProjectFile(again));
    const std::string second = ReadBytes(again);
    EXPECT_EQ(second.size(), bytes.size());
    // The form with four iterators stops at the end of the shorter string. Reaching the end of
    // second therefore proves equality only together with the size check above.
    const auto differ = std::mismatch(second.begin(), second.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(differ.first == second.end()) << "first difference at " << (differ.first - second.begin());
}

TEST_F(RealProjectTest, ATruncatedFileIsRefusedAndNotModified)
{
    const std::string bytes = ReadBytes(path);
    St_ProjectFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // In the first sample, in a later one, and just before the comments end.
    const std::size_t commentsEnd = bytes.find("Identifiler plate") + 17;
    // When the text is not found, find gives npos and adding 17 wraps round to 16. The same sum on
    // the right makes the comparison catch that case. 17 is the length of the comment text.
    ASSERT_NE(commentsEnd, std::string::npos + 17);
    // The last cut leaves 14 of the 17 characters, "Identifiler pl", so the file ends inside a
    // string.
    const std::size_t cuts[] = {200, bytes.size() / 2, commentsEnd - 3};
    const std::string damaged = folder->File("damaged.BXF");
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string content = bytes.substr(0, cut);
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the project is opened. Truncation removes what a longer earlier cut left
        // behind.
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << content;
        messages->shown.clear();
        ClProject opened;
        EXPECT_FALSE(ReadProjectFile(opened, damaged));
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, "Fail to open project file!");
        EXPECT_EQ(opened.Samples.GetCount(), 0);
        EXPECT_EQ(opened.GetStage(), -1);
        // Compares the file after the failed open, so a reader that wrote anything back would show
        // up here.
        EXPECT_TRUE(ReadBytes(damaged) == content);
    }
}

// Inputs the fuzzer found: each is refused, or opens, without a fault.
TEST_F(RealProjectTest, FuzzFindsAreRefusedWithoutAFault)
{
    const std::string corpus = std::string(PLEXO_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_project/";
    const char *names[] = {"standard_size_out_of_range", "standard_size_out_of_range_2", "standard_size_out_of_range_3"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // Cleared for each input, so the count of one message below belongs to this file alone.
        messages->shown.clear();
        ClProject opened;
        EXPECT_FALSE(ReadProjectFile(opened, corpus + name));
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, "Fail to open project file!");
    }
}

} // namespace
