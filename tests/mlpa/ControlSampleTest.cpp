// Control-sample files: the text reader's fields, bins, comments and
// warnings, height scaling and member choice, and the loads and saves of a
// synthetic control on the shared Identifiler runs.

#include "modules/tracecompare/mlpa/ControlSample.h"

#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "platform/messages/Messages.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestFiles.h"
#include "tests/tracecompare/EngineTestSamples.h"
#include "tests/tracecompare/IdentifilerRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstring>
#include <sstream>

namespace {

// Dye 0: locus A with bins a1 100, a2 110; dye 1: locus B with b1 100, b2 200.
struct SmallPanel {
    ClPanel Panel;
    SmallPanel()
    {
        Panel.PanelName = "Kit";
        ClLocus *a = AddTestLocus(Panel, "A", 0);
        AddTestBin(*a, "a1", 100.0f);
        // Size 111.0 in the three-field case must still land in this bin, exactly 1.0 above its
        // centre.
        AddTestBin(*a, "a2", 110.0f, 1.0f, 1.0f);
        ClLocus *b = AddTestLocus(Panel, "B", 1);
        AddTestBin(*b, "b1", 100.0f);
        AddTestBin(*b, "b2", 200.0f);
    }
};

// What one parsed line must become. A matched line takes the bin's name and size (100.2 becomes a1
// at 100.0), while an unmatched one keeps the name and size from the file.
struct PeakWant {
    const char *Name;
    int Dye;
    float Size;
    // Position is the size in tenths, so 200.0 gives 2000. Height is the number as written in the
    // file, because the reader does not scale it.
    int Position, Height;
};

struct TextCase {
    const char *What;
    std::string Text;
    // The dye passed to the reader, which picks the locus for two-field lines: the same "100.2,
    // 1500" becomes b1 under dye 1 and a1 under dye 0.
    int Dye;
    std::vector<PeakWant> Peaks;
    std::string Warning; // empty: none
};

// Runs each text through LoadControlSampleText and compares every peak field, then the message
// box. All these loads succeed, since bad lines and unmatched alleles only lead to a warning.
TEST(ControlSampleText, FieldsBinsAndWarnings)
{
    // The number of fields decides how a line is matched. "b2, 150.0, 20" has three, so the name
    // finds bin b2 on dye 1 and the size becomes 200.0; with a fourth field the same name is
    // ignored and the line stays unmatched at 150.0. In the first case 205.0 is too far from b2 at
    // 200.0, so it keeps its size and adds one to the unmatched count.
    const TextCase cases[] = {
        {"panel name followed by text; two fields match the window's dye",
         "  Kit v2 extra  \r\n# comment\r\n100.2, 1500\r\n205.0, 900\r\n", 1,
         {{"b1", 1, 100.0f, 1000, 1500}, {"", 1, 205.0f, 2050, 900}}, "1 alleles are unmatched to the panel."},
        {"the same two-field line under dye 0", "Kit\n100.2, 1500\n", 0, {{"a1", 0, 100.0f, 1000, 1500}}, ""},
        {"three fields: by size or by name, every locus", "Kit\nx, 111.0, 10\nb2, 150.0, 20\nq, 150, 30\n", 0,
         {{"a2", 0, 110.0f, 1100, 10}, {"b2", 1, 200.0f, 2000, 20}, {"q", 0, 150.0f, 1500, 30}},
         "1 alleles are unmatched to the panel."},
        {"four fields match by size only", "Kit\nb2, 150.0, 20, note\n", 0, {{"b2", 0, 150.0f, 1500, 20}},
         "1 alleles are unmatched to the panel."},
        {"comments after spaces; empty and one-field lines are errors", "Kit\n   # note\n\nsingle\n100,5\n", 0,
         {{"a1", 0, 100.0f, 1000, 5}}, "Errors have been found in 2 lines in the file."},
        {"a leading comma gives an empty name; tabs and runs split", "Kit\n,200.0,7\n200.04\t\t,\t8\n", 1,
         {{"b2", 1, 200.0f, 2000, 7}, {"b2", 1, 200.0f, 2000, 8}}, ""},
        {"errors and unmatched together", "Kit\njunk\n300,1\n", 0, {{"", 0, 300.0f, 3000, 1}},
         "Errors have been found in 1 lines in the file,\n\nand 1 alleles are unmatched to the panel."},
        {"an unmatched size takes tenths rounded", "Kit\nz,123.45,1\n", 0, {{"z", 0, 123.45f, 1235, 1}},
         "1 alleles are unmatched to the panel."},
    };
    SmallPanel small;
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.What);
        // The sink is not handed to the reader, so it has to exist before the call to record what
        // the reader shows.
        ClRecordingMessageSink sink;
        std::istringstream in(c.Text);
        std::vector<St_AllelePeak> peaks;
        // Filled beforehand so that the check below proves a good load clears the reason instead
        // of just leaving it alone.
        std::string reason = "stale";
        ASSERT_TRUE(LoadControlSampleText(in, &small.Panel, c.Dye, peaks, reason));
        EXPECT_TRUE(reason.empty());
        // The sizes must agree before the loop, which indexes the expected peaks by the position
        // of the actual ones.
        ASSERT_EQ(peaks.size(), c.Peaks.size());
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            // AlleleName is a C string, so it is compared by content and not by pointer.
            EXPECT_STREQ(peaks[i].AlleleName, c.Peaks[i].Name) << i;
            EXPECT_EQ(peaks[i].Dye, c.Peaks[i].Dye) << i;
            EXPECT_FLOAT_EQ(peaks[i].Size, c.Peaks[i].Size) << i;
            EXPECT_EQ(peaks[i].Position, c.Peaks[i].Position) << i;
            EXPECT_EQ(peaks[i].Height, c.Peaks[i].Height) << i;
        }
        if (c.Warning.empty()) {
            EXPECT_TRUE(sink.shown.empty());
        } else {
            // One box even when a file has both bad lines and unmatched alleles: the reader joins
            // the two counts into a single text.
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.Warning);
            EXPECT_EQ(sink.shown[0].caption, "Warning");
            EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
        }
    }
}

// Texts that stop the load or make it ask first. A load can fail with an empty reason, as for an
// empty file or a panel the user declined, so callers must go by the return value and not by the
// reason.
TEST(ControlSampleText, RefusedTexts)
{
    SmallPanel small;
    const struct {
        const char *What;
        std::string Text;
        bool WithPanel;
        // The reply the sink gives to a Yes/No question. It is Yes wherever no question is
        // expected, so a failure there cannot come from a refusal.
        En_MsgResult Answer;
        bool Ok;
        std::string Reason;
    } cases[] = {
        {"no panel", "Kit\n", false, En_MsgResult::Yes, false, "There is no panel in the project."},
        {"empty file", "", true, En_MsgResult::Yes, false, ""},
        {"panel refused", "Other\n100,1\n", true, En_MsgResult::No, false, ""},
        {"panel accepted", "Other\n100,1\n", true, En_MsgResult::Yes, true, ""},
        {"a height that is not a number", "Kit\n100,1\n# c\n100, 1x\n", true, En_MsgResult::Yes, false,
         "Line 4: \"1x\" is not a valid integer string!"},
        {"a size that is not a number", "Kit\nn, abc, 1\n", true, En_MsgResult::Yes, false,
         "Line 2: \"abc\" is not a valid float string!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ClRecordingMessageSink sink;
        sink.defaultAnswer = c.Answer;
        std::istringstream in(c.Text);
        // Three leftover entries, so the check after a failed load shows that the output list was
        // really emptied.
        std::vector<St_AllelePeak> peaks(3);
        std::string reason;
        EXPECT_EQ(LoadControlSampleText(in, c.WithPanel ? &small.Panel : nullptr, 0, peaks, reason), c.Ok);
        EXPECT_EQ(reason, c.Reason);
        if (!c.Ok) {
            EXPECT_TRUE(peaks.empty());
        }
        // A starts-with test on the case title, so the titles steer the checks: "panel refused"
        // and "panel accepted" take this branch, "no panel" does not. Renaming a case can silently
        // drop its checks.
        if (std::string(c.What).rfind("panel ", 0) == 0) {
            ASSERT_FALSE(sink.shown.empty());
            EXPECT_EQ(sink.shown[0].text, "The panel (Other) in the file does not match the project panel (Kit), "
                                          "continue to load the file?");
            EXPECT_EQ(sink.shown[0].caption, "Confirm");
            EXPECT_EQ(sink.shown[0].buttons, En_MsgButtons::YesNo);
        }
    }
}

// A name of 1500 characters makes a line of 1509. The stored name is cut to 31 characters, but the
// height behind it must still be read, so the cut applies to the field and not to the line.
TEST(ControlSampleText, LongLinesAndNamesCutTo31)
{
    SmallPanel small;
    const std::string name(1500, 'n');
    std::istringstream in("Kit\n" + name + ",300.0,12\n");
    ClRecordingMessageSink sink;
    std::vector<St_AllelePeak> peaks;
    std::string reason;
    ASSERT_TRUE(LoadControlSampleText(in, &small.Panel, 0, peaks, reason));
    ASSERT_EQ(peaks.size(), 1u); // one line, not a line per buffer
    EXPECT_EQ(std::strlen(peaks[0].AlleleName), 31u);
    EXPECT_EQ(peaks[0].Height, 12);
}

// The factor is 3000 divided by the median height. With an even count the lower of the two middle
// values is taken: 1000, 2000, 4000, 8000 has the median 2000, so the factor is 1.5.
TEST(ControlSampleText, HeightsScaledToMedian3000)
{
    const struct {
        std::vector<int> In, Out;
    } cases[] = {
        {{1000, 2000, 4000, 8000}, {1500, 3000, 6000, 12000}},
        {{10, 20, 30}, {1500, 3000, 4500}},
        {{0, 0, 5}, {0, 0, 5}}, // median 0: unscaled
        {{}, {}},
    };
    for (const auto &c : cases) {
        std::vector<St_AllelePeak> peaks(c.In.size());
        for (std::size_t i = 0; i < c.In.size(); ++i)
            peaks[i].Height = c.In[i];
        // The results are compared index by index, so scaling must leave the peaks in their order.
        ScaleControlPeakHeights(peaks);
        for (std::size_t i = 0; i < c.In.size(); ++i)
            EXPECT_EQ(peaks[i].Height, c.Out[i]) << i;
    }
}

// The expected counts follow one member per five valid units, rounded down, but at least 1 if
// there is a valid unit and at most 10: 4 gives 1, 49 gives 9, and 80 gives 10 instead of 16.
TEST(ControlSampleText, MembersByScore)
{
    const struct {
        int Valid, Invalid, Want;
    } cases[] = {{0, 2, 0}, {4, 0, 1}, {9, 3, 1}, {10, 0, 2}, {49, 0, 9}, {50, 0, 10}, {80, 5, 10}};
    for (const auto &c : cases) {
        ClTraceCompareSet set;
        // This vector owns the samples, while the units and the member list refer to them by raw
        // pointer, so it has to stay alive until the last check.
        std::vector<std::unique_ptr<ClSample>> samples;
        for (int i = 0; i < c.Valid + c.Invalid; ++i) {
            samples.push_back(MakeTestSample(100));
            // 37 and 97 share no factor, so fewer than 97 samples get distinct scores in a
            // scattered order: 1, 38, 75, 15 and so on. The list is thus not already sorted when
            // the members are chosen.
            samples.back()->Status.SizeCallScore = int16_t(1 + (i * 37) % 97);
            ClTraceCompareUnit *unit = set.CreateUnit(samples.back().get());
            // The valid units come first and the invalid ones after them, which lets the loop
            // below find the best valid score from the first Valid samples alone.
            unit->IsValidSample = i < c.Valid;
        }
        const std::vector<ClSample *> members = ControlSampleMembers(set);
        ASSERT_EQ(int(members.size()), c.Want) << c.Valid;
        int bestValid = 0;
        for (int i = 0; i < c.Valid; ++i)
            bestValid = std::max<int>(bestValid, samples[std::size_t(i)]->Status.SizeCallScore);
        if (!members.empty()) {
            // The best valid sample must be the first member, and the loop after this checks that
            // the scores never rise from there.
            EXPECT_EQ(members.front()->Status.SizeCallScore, bestValid);
        }
        for (std::size_t i = 1; i < members.size(); ++i)
            EXPECT_GE(members[i - 1]->Status.SizeCallScore, members[i]->Status.SizeCallScore);
    }
}

// The synthetic control of a compare set on the shared Identifiler runs.
class ControlSampleFiles : public ::testing::Test {
protected:
    // The project is built once for the whole suite, while the set and the folder are new for each
    // test. Tests should therefore change only the set, or later tests would see the difference.
    static void SetUpTestSuite() { project = new St_IdentifilerProject(); }
    static void TearDownTestSuite()
    {
        delete project;
        project = nullptr;
    }
    // Brings the set to the state each test starts from: units for the runs, the synthetic sample
    // as reference, and a finished compare, after which ControlPeaks has peaks to return.
    void SetUp() override
    {
        set.SetCompareType(3);
        // The synthetic sample gets raw pointers into the shared project, which stays alive until
        // TearDownTestSuite and so outlives every set.
        set.SyntheticSample.Project = {4, project->Standard.get(), &project->Options};
        // Ladder runs get no unit, so they are neither compared nor available as members of the
        // control.
        for (ClSample *s : project->GetSamples())
            if (s->Status.SampleType != SampleType_Ladder)
                set.CreateUnit(s);
        set.SetReference(&set.SyntheticSample);
        set.Compare(nullptr);
    }
    // Dye, position and height of every allele peak of the control.
    std::vector<std::array<int, 3>> ControlPeaks() const
    {
        // Copies the values out, so a list taken before a load stays intact when the load replaces
        // the peaks, and two lists can be compared with ==, order included.
        std::vector<std::array<int, 3>> out;
        for (const St_AllelePeak *p : set.SyntheticSample.AlleleData.AllelePeaks.GetVector())
            out.push_back({p->Dye, p->Position, p->Height});
        return out;
    }

    static St_IdentifilerProject *project;
    ClTraceCompareSet set;
    TempFolder folder;
};
St_IdentifilerProject *ControlSampleFiles::project = nullptr;

TEST_F(ControlSampleFiles, Bx1SavedAndLoadedBackReproducesThePeaks)
{
    const auto before = ControlPeaks();
    // Guards against an empty control, for which the comparison at the end would hold without
    // proving anything.
    ASSERT_GE(before.size(), 20u);
    ClRecordingMessageSink sink;
    const std::string bx1 = folder.File("control.bx1");
    ASSERT_TRUE(SaveControlSampleFile(set, bx1, ControlSampleFilter_Bx1));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Control sample has been saved successfully.");
    EXPECT_EQ(sink.shown[0].caption, "Save Control Sample");
    // A text control replaces it, then the .BX1 brings the same peaks back.
    const std::string text = folder.File("control.txt");
    // The text filter has a different number in each direction: 3 when saving, 2 when loading.
    ASSERT_TRUE(SaveControlSampleFile(set, text, 3));
    ASSERT_TRUE(LoadControlSampleFile(set, text, 2, 0));
    // Shows that the text load really replaced the peaks; otherwise the equality after the .BX1
    // load could hold without that load doing anything.
    EXPECT_NE(ControlPeaks(), before);
    ASSERT_TRUE(LoadControlSampleFile(set, bx1, ControlSampleFilter_Bx1, 0));
    EXPECT_EQ(ControlPeaks(), before);
    EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
    ASSERT_NE(set.SyntheticUnit, nullptr);
    // Loading must also leave the runs compared against the new control, so the positive control's
    // unit holds compare data again.
    EXPECT_GT(set.FindUnit(project->PositiveControl())->GetCompareDataList().GetCount(), 0);
}

TEST_F(ControlSampleFiles, TextSavedAndLoadedBackGivesOnePeakPerProbeAtItsBin)
{
    ClRecordingMessageSink sink;
    const std::string text = folder.File("control.txt");
    ASSERT_TRUE(SaveControlSampleFile(set, text, 3));
    const std::string saved = ReadFileText(text);
    ASSERT_EQ(saved.rfind(project->Panel->PanelName + "\n# ", 0), 0u);
    // Counts probes by line breaks, less the panel name line and the "# " line.
    const int probes = int(std::count(saved.begin(), saved.end(), '\n')) - 2;
    ASSERT_GT(probes, 20);

    std::istringstream in(saved);
    std::vector<St_AllelePeak> peaks;
    std::string reason;
    ASSERT_TRUE(LoadControlSampleText(in, project->Panel.get(), 0, peaks, reason));
    ASSERT_EQ(int(peaks.size()), probes);
    // Looks for a bin on the peak's dye with the same label and exactly the same size. An
    // approximate match is not enough, because a matched line must take over the size of the bin
    // itself.
    for (const St_AllelePeak &p : peaks) {
        const ClLocus *locus = nullptr;
        for (const ClLocus *l : project->Panel->Loci.GetVector())
            if (l->DyeIndex == p.Dye)
                for (const St_Allele *bin : l->GetVector())
                    if (bin->GetLabel() == p.AlleleName && bin->Size == p.Size)
                        locus = l;
        EXPECT_NE(locus, nullptr) << p.AlleleName << " " << p.Size;
        // The cast cuts off what is left beyond the tenth, where the unmatched 123.45 in the
        // reader cases is rounded to 1235.
        EXPECT_EQ(p.Position, int(p.Size * 10.0));
    }
    ScaleControlPeakHeights(peaks);
    std::vector<int> heights;
    for (const St_AllelePeak &p : peaks)
        heights.push_back(p.Height);
    // Sorting through reverse iterators gives a descending list, so index size/2 is the lower
    // middle value of an even count, the same median the scaling uses. The tolerance of 1 allows
    // for whole-number heights.
    std::sort(heights.rbegin(), heights.rend());
    EXPECT_NEAR(heights[heights.size() / 2], 3000, 1);

    // The save above left its message in the sink.
    sink.shown.clear();
    ASSERT_TRUE(LoadControlSampleFile(set, text, 2, 0));
    EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
    EXPECT_FALSE(set.SyntheticSample.Members.empty());
    EXPECT_EQ(set.SyntheticSample.Status.SizeCallScore, 100);
}

// All failures run one after another on the same set, and after each the peaks, the reference and
// the synthetic unit must be as before the first. A load may therefore not touch the control until
// the whole file has been read.
TEST_F(ControlSampleFiles, FailedLoadsKeepTheControlAndTheReference)
{
    const auto before = ControlPeaks();
    const std::string damaged = folder.File("damaged.bx1"), bad = folder.File("bad.txt"),
                      missing = folder.File("none.txt"), empty = folder.File("empty.txt");
    WriteFileText(damaged, "ABIF\x00\x65 not a trace file at all");
    // The third line has the letter O in place of a zero. The line before it is valid, so the load
    // fails with a peak already read and has to drop it.
    WriteFileText(bad, project->Panel->PanelName + "\nD3S1358,120.0,500\nD3S1358, 12O.5, 400\n");
    // An empty file gives no reason, so its message ends after the blank line.
    WriteFileText(empty, "");
    const struct {
        std::string Path;
        int Filter;
        std::string Message;
    } cases[] = {
        {damaged, ControlSampleFilter_Bx1, "Failed to read data from file!"},
        {missing, ControlSampleFilter_Bx1, "Failed to read data from file!"},
        {bad, 2, "Failed to read data from the file.\n\nLine 3: \"12O.5\" is not a valid float string!"},
        {missing, 2, "Failed to read data from the file.\n\nCannot open file " + missing},
        {empty, 2, "Failed to read data from the file.\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        ClRecordingMessageSink sink;
        EXPECT_FALSE(LoadControlSampleFile(set, c.Path, c.Filter, 0));
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.Message);
        EXPECT_EQ(sink.shown[0].caption, "Error");
        EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
        EXPECT_EQ(ControlPeaks(), before);
        EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
        EXPECT_NE(set.SyntheticUnit, nullptr);
    }
}

TEST_F(ControlSampleFiles, BuildFailureKeepsTheControl)
{
    // No valid unit: the control cannot be built from the list.
    const auto before = ControlPeaks();
    const std::string text = folder.File("control.txt");
    {
        // This sink lives only for the save, so the one below records nothing but the messages of
        // the load.
        ClRecordingMessageSink sink;
        ASSERT_TRUE(SaveControlSampleFile(set, text, 3));
    }
    // The file itself stays good. With no valid unit ControlSampleMembers has nothing to pick, as
    // in its case of 0 valid and 2 invalid, so the failure comes after the reading.
    for (ClTraceCompareUnit *unit : set.GetVector())
        unit->IsValidSample = false;
    ClRecordingMessageSink sink;
    EXPECT_FALSE(LoadControlSampleFile(set, text, 2, 0));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Failed to read data from the file.\n\n");
    EXPECT_EQ(ControlPeaks(), before);
    // The members of the earlier control must survive too, although the list could no longer
    // supply any.
    EXPECT_FALSE(set.SyntheticSample.Members.empty());
    EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
}

TEST_F(ControlSampleFiles, ScfTakesAtMostFourDyes)
{
    ClRecordingMessageSink sink;
    // The refusal below depends on the runs having five dyes, so this is checked first.
    ASSERT_EQ(set.SyntheticSample.RawData.Traces.GetRowCount(), 5);
    const std::string scf = folder.File("control.scf");
    EXPECT_FALSE(SaveControlSampleFile(set, scf, ControlSampleFilter_Scf));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Dye number is greater than 4. The synthetic sample can't be saved as SCF file.");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    // The dye count has to be checked before the file is opened, so that a refused save leaves no
    // empty file behind.
    EXPECT_FALSE(std::filesystem::exists(scf));

    // Four dyes are written.
    set.SyntheticSample.RawData.Traces.GetMatrix().Resize(4, set.SyntheticSample.RawData.Traces.GetColCount(), 0.0f);
    sink.shown.clear();
    EXPECT_TRUE(SaveControlSampleFile(set, scf, ControlSampleFilter_Scf));
    EXPECT_TRUE(std::filesystem::exists(scf));
    // The checks above do not stop the test, so at() is used: it throws on an empty list where an
    // index would read out of bounds.
    EXPECT_EQ(sink.shown.at(0).text, "Control sample has been saved successfully.");
}

} // namespace
