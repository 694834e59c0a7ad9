// The project comparison: the tests of one peak pair, the pairing of samples
// and peaks, the marker groups and the report rows, on hand-made samples and
// on the real Identifiler project against a changed second analysis of it.
#include "modules/forensic/prjcompare/ProjectCompare.h"
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"

#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/AbifTestTraces.h"
#include "common/TempFolder.h"
#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "project/RealPlate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>

namespace {

// The defaults make two peaks equal except for what the caller passes. The area follows the
// height, 1000 giving 10000, so a peak made with another height differs in area as well; changing
// Height afterwards leaves the area as it was.
St_AllelePeak MakePeak(int dye, float size, const char *marker = "TH01", const char *allele = "8", int height = 1000)
{
    St_AllelePeak p;
    p.Dye = dye;
    p.Size = size;
    p.Height = height;
    p.Area = height * 10;
    p.Score = 9.0f;
    p.SetMarkerName(marker);
    p.SetAlleleName(allele);
    p.QualityClass = qcPass;
    return p;
}

// A project of hand-made samples; peaks are added to a sample's passing list.
struct HandProject {
    ClProject project;
    // The display name is the file part of the path, so samples in two projects match when they
    // were added under the same file name.
    ClSample *Add(const std::string &file, bool disabled = false)
    {
        ClSample *s = project.Samples.AddNewSample();
        s->Path = "/runs/" + file;
        s->Status.Disabled = disabled;
        return s;
    }
    // Returns the stored copy, not the argument, so callers can pass a temporary and later compare
    // pairs by address. Peaks stand in the passing list in the order they were added, which the
    // pairing test relies on.
    static St_AllelePeak *AddPeak(ClSample *sample, const St_AllelePeak &peak)
    {
        St_AllelePeak *p = sample->AlleleData.AllelePeaks.AddCopy(&peak);
        sample->AlleleData.PassingPeaks.push_back(p);
        return p;
    }
};

// One sample in each project, paired: the regrouping's input.
struct TwoWells {
    // The two names differ, so pairing by name gives two one-sided pairs. A successful regrouping
    // brings the count down to one, and a failed one leaves it at two.
    TwoWells()
    {
        r.Add("well_01.fsa");
        s.Add("well_02.fsa");
        compare.SetProjects(&r.project, &s.project);
        compare.PairSamples();
    }
    // The projects are declared before the comparison, so it is destroyed first, while the
    // projects it points to still exist.
    HandProject r, s;
    ClProjectCompare compare;
};

// Renders each pair as reference|sample with "-" for a missing side, for example "a.fsa|-", so
// that a test can check partners and order in one comparison.
std::vector<std::string> PairNames(const ClProjectCompare &compare)
{
    std::vector<std::string> names;
    for (const St_SampleCompare *pair : compare.GetVector())
        names.push_back((pair->ReferenceSample ? pair->ReferenceSample->GetDisplayName(false) : "-") + "|" +
                        (pair->Sample ? pair->Sample->GetDisplayName(false) : "-"));
    return names;
}

} // namespace

TEST(ProjectCompareTest, PercentAndScoreTestsIncludingZeroReferences)
{
    struct Case {
        int32_t r, s;
        float tolerance;
        bool differs;
    };
    // The difference is taken as a share of the reference, and the limit itself still passes: 1000
    // against 1100 is exactly 10 percent and equal enough, 1110 is 11 percent and differs. With a
    // zero reference there is no share to take, so any other value differs and two zeros agree.
    // The last row uses values close to the int32 limit.
    const Case percent[] = {{1000, 1100, 0.1f, false}, {1000, 1110, 0.1f, true}, {1000, 1000, 0.0f, false},
                            {1000, 1001, 0.0f, true},  {1100, 1000, 0.1f, false}, {0, 0, 0.1f, false},
                            {0, 5, 0.1f, true},        {5, 0, 0.1f, true},       {0, 0, 0.0f, false},
                            {2000000000, 1, 0.1f, true}};
    for (const Case &c : percent)
        EXPECT_EQ(PercentDiffers(c.r, c.s, c.tolerance), c.differs) << c.r << " " << c.s << " " << c.tolerance;
    struct ScoreCase {
        float r, s;
        bool differs;
    };
    // Same rule with float scores: 10.5 against 10 is off by about 4.8 percent and passes, 12
    // against 10 by about 16.7 percent and differs. A rise from 8 to 10 counts just like a fall.
    const ScoreCase scores[] = {{10, 10, false}, {10.5f, 10, false}, {12, 10, true}, {8, 10, true},
                                {0, 0, false},   {5, 0, true},       {0, 5, true}};
    for (const ScoreCase &c : scores)
        EXPECT_EQ(ScoreDiffers(c.r, c.s, 0.1f), c.differs) << c.r << " " << c.s;
}

TEST(ProjectCompareTest, PeaksMatchByModeWithAStrictSizeTolerance)
{
    St_ProjectCompareOption options;
    // 0.25, 100.25 and 100.125 are exact in binary floating point, so the peak called exact lies
    // precisely on the limit and rounding cannot decide the result.
    options.SizeTolerance = 0.25f;
    const St_AllelePeak a = MakePeak(0, 100.0f), exact = MakePeak(0, 100.25f), near = MakePeak(0, 100.125f);
    const St_AllelePeak otherDye = MakePeak(1, 100.0f), otherMarker = MakePeak(0, 100.0f, "FGA");
    // This peak has the same marker and allele as a; what differs is the size, by 3. It shows that
    // matching by marker and allele ignores the size.
    const St_AllelePeak otherAllele = MakePeak(0, 103.0f, "TH01", "8");
    struct Case {
        int8_t mode;
        const St_AllelePeak *b;
        bool match;
    };
    // Each mode looks at its own two properties: by dye and size another marker still matches, by
    // marker and size another dye does. A size difference equal to the tolerance is no match, and
    // neither is a null peak.
    const Case cases[] = {
        {cmmDyeSize, &near, true},          {cmmDyeSize, &exact, false},       {cmmDyeSize, &otherDye, false},
        {cmmDyeSize, &otherMarker, true},   {cmmMarkerSize, &near, true},      {cmmMarkerSize, &exact, false},
        {cmmMarkerSize, &otherMarker, false}, {cmmMarkerSize, &otherDye, true}, {cmmMarkerAllele, &otherAllele, true},
        {cmmMarkerAllele, &otherMarker, false}, {cmmDyeSize, nullptr, false},
    };
    for (const Case &c : cases) {
        options.MatchMode = c.mode;
        EXPECT_EQ(PeaksMatch(&a, c.b, options), c.match) << int(c.mode) << " " << (c.b ? c.b->Size : -1);
    }
    EXPECT_TRUE(PeaksMatch(&a, &a, options));
}

TEST(ProjectCompareTest, FlagsDifferencesAndTheDetailTable)
{
    St_ProjectCompareOption options;
    options.SizeTolerance = 0.25f;
    // The sizes differ by exactly the tolerance. As a flag that is no difference, whereas
    // PeaksMatch already rejects a pair at this distance.
    St_AllelePeak r = MakePeak(0, 100.0f), s = MakePeak(0, 100.25f);
    // The pair holds pointers to the peaks and the options, so the changes made to them below are
    // seen without building it again.
    St_PeakCompare pair{&r, &s, &options, {}};
    ASSERT_EQ(pair.ComputeFlags(), 0);
    EXPECT_TRUE(pair.Flags.none()) << pair.Flags;
    EXPECT_EQ(pair.HasDifference(), 0);

    // The height goes from 1000 to 1110, 11 percent against a tolerance of 10. The area is not
    // touched, so its flag must stay clear.
    s.Size = 100.5f;
    s.Height = 1110;
    s.Deleted = 1;
    std::strcpy(s.Comment, "edited");
    pair.ComputeFlags();
    // Flags records the differences whether or not their item is chosen for comparison: Height is
    // set here although it is not among the default items.
    EXPECT_EQ(pair.Flags, TCompareItems().set(ciSize).set(ciHeight).set(ciDeleted).set(ciComments));
    EXPECT_EQ(pair.HasDifference(), 1);
    // HasDifference applies the chosen items at the time of the call, with no new ComputeFlags.
    // Comments is both flagged and chosen, giving 1; with Dye and Score neither is flagged, giving
    // 0.
    options.CompareItems = TCompareItems().set(ciComments).set(ciDye);
    EXPECT_EQ(pair.HasDifference(), 1);
    options.CompareItems = TCompareItems().set(ciDye).set(ciScore);
    EXPECT_EQ(pair.HasDifference(), 0);

    options.CompareItems = TCompareItems().set(ciMarkerName).set(ciDye).set(ciSize).set(ciQuality).set(ciDeleted);
    std::vector<std::string> names, rv, sv;
    std::vector<bool> differs;
    // The return value is the number of chosen items, and the four lists run in parallel with one
    // entry per item. Sizes are shown with one decimal and the dye by its name.
    ASSERT_EQ(pair.GetDetailTable(names, rv, sv, differs), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"Marker", "Dye", "Size", "Quality", "Deleted"}));
    EXPECT_EQ(rv, (std::vector<std::string>{"TH01", "Blue", "100.0", "Pass", "0"}));
    EXPECT_EQ(sv, (std::vector<std::string>{"TH01", "Blue", "100.5", "Pass", "1"}));
    EXPECT_EQ(differs, (std::vector<bool>{false, false, true, false, true}));

    // The pair starts with a stale Size flag to show that ComputeFlags clears the flags even when
    // a peak is missing. Both it and HasDifference then answer -1, which is distinct from 0 for no
    // difference.
    St_PeakCompare loss{&r, nullptr, &options, TCompareItems().set(ciSize)};
    EXPECT_EQ(loss.ComputeFlags(), -1);
    EXPECT_TRUE(loss.Flags.none());
    EXPECT_EQ(loss.HasDifference(), -1);
    EXPECT_EQ(loss.GetDye(), 0);
    // The lists still hold the earlier results; getting five empty sample values shows that they
    // are refilled, not appended to.
    loss.GetDetailTable(names, rv, sv, differs);
    EXPECT_EQ(sv, std::vector<std::string>(5));
    // GetDye falls back on whichever peak exists, as with the reference peak above, and gives -1
    // when there is none.
    EXPECT_EQ(St_PeakCompare{}.GetDye(), -1);
}

TEST(ProjectCompareTest, SamplesPairByFileNameThenOneSidedPairs)
{
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, bool>> r, s; // file, disabled
        std::vector<std::string> pairs;
    };
    // Pairs follow the order of the reference samples, and unused samples of the second project
    // come last. With two samples of one name on both sides, three pairs result: both reference
    // samples take the same partner, which leaves the other one over. A disabled sample finds no
    // partner but is still listed, and so is its namesake.
    const std::vector<Case> cases = {
        {"no common names", {{"a.fsa", false}, {"b.fsa", false}}, {{"c.fsa", false}},
         {"a.fsa|-", "b.fsa|-", "-|c.fsa"}},
        {"same names", {{"a.fsa", false}, {"b.fsa", false}}, {{"b.fsa", false}, {"a.fsa", false}},
         {"a.fsa|a.fsa", "b.fsa|b.fsa"}},
        {"two R samples of one name", {{"a.fsa", false}, {"a.fsa", false}}, {{"a.fsa", false}, {"a.fsa", false}},
         {"a.fsa|a.fsa", "a.fsa|a.fsa", "-|a.fsa"}},
        {"case matters", {{"a.fsa", false}}, {{"A.fsa", false}}, {"a.fsa|-", "-|A.fsa"}},
        {"disabled samples", {{"a.fsa", true}, {"b.fsa", false}}, {{"a.fsa", false}, {"b.fsa", true}},
         {"a.fsa|-", "b.fsa|-", "-|a.fsa", "-|b.fsa"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandProject r, s;
        for (const auto &[file, disabled] : c.r)
            r.Add(file, disabled);
        for (const auto &[file, disabled] : c.s)
            s.Add(file, disabled);
        ClProjectCompare compare;
        compare.SetProjects(&r.project, &s.project);
        EXPECT_EQ(compare.PairSamples(), int(c.pairs.size()));
        EXPECT_EQ(PairNames(compare), c.pairs);
    }
    // Without projects there is nothing to pair, and the call returns 0.
    ClProjectCompare compare;
    EXPECT_EQ(compare.PairSamples(), 0);
}

TEST(ProjectCompareTest, PeakPairingOrderAndMarkerGroups)
{
    HandProject r, s;
    ClSample *rs = r.Add("a.fsa"), *ss = s.Add("a.fsa");
    ClPanel panel;
    // Two markers on the same dye with separate size ranges, 90 to 110 and 200 to 250, so the size
    // decides which marker a peak falls in.
    for (const auto &[name, dye, low, high] : {std::tuple{"TH01", 0, 90.0f, 110.0f}, std::tuple{"FGA", 0, 200.0f, 250.0f}}) {
        ClLocus *locus = panel.Loci.Add(new ClLocus(name, dye, true));
        locus->LowerBoundary = low;
        locus->UpperBoundary = high;
    }
    // The reference sample alone gets a panel; that is enough to group the peaks of both sides.
    rs->Panel = &panel;
    St_AllelePeak *r1 = HandProject::AddPeak(rs, MakePeak(0, 100.0f));
    St_AllelePeak *r2 = HandProject::AddPeak(rs, MakePeak(0, 220.0f, "FGA", "23"));
    St_AllelePeak *s0 = HandProject::AddPeak(ss, MakePeak(0, 220.05f, "FGA", "23")); // matches r2
    St_AllelePeak *s1 = HandProject::AddPeak(ss, MakePeak(0, 95.0f));                // new, before r2's pair
    St_AllelePeak *s2 = HandProject::AddPeak(ss, MakePeak(0, 100.1f));               // matches r1
    St_AllelePeak *s3 = HandProject::AddPeak(ss, MakePeak(0, 99.9f));                // matches r1 again: replaces s2
    St_AllelePeak *s4 = HandProject::AddPeak(ss, MakePeak(0, 400.0f));               // new, before r1's pair, in no marker
    (void)s2;
    ClProjectCompare compare;
    compare.SetProjects(&r.project, &s.project);
    ASSERT_EQ(compare.PairSamples(), 1);
    compare.PairAllPeaks();
    const St_SampleCompare &pair = *compare.GetItem(0);
    std::vector<std::pair<St_AllelePeak *, St_AllelePeak *>> pairs;
    for (const auto &p : pair.PeakPairs)
        pairs.emplace_back(p->ReferencePeak, p->SamplePeak);
    // The sample peaks are taken in list order, and a new one goes in front of the pair matched
    // last. s0 joins r2, so s1 lands before r2; s2 and then s3 join r1, so s4 lands before r1. The
    // result is not sorted by size, with 400 standing first, and the replaced s2 is in no pair.
    const std::vector<std::pair<St_AllelePeak *, St_AllelePeak *>> expected = {
        {nullptr, s4}, {r1, s3}, {nullptr, s1}, {r2, s0}};
    EXPECT_EQ(pairs, expected);
    // Groups go by the marker's size range, not by the name stored in the peak: s4 carries the
    // name TH01, but at 400 it lies outside both ranges and is left out. s1 at 95 joins the first
    // group although it has no reference peak.
    ASSERT_EQ(pair.MarkerGroups.size(), 2u);
    EXPECT_EQ(pair.MarkerGroups[0], (std::vector<St_PeakCompare *>{pair.PeakPairs[1].get(), pair.PeakPairs[2].get()}));
    EXPECT_EQ(pair.MarkerGroups[1], std::vector<St_PeakCompare *>{pair.PeakPairs[3].get()});

    // The flags are computed before the report is built, the same order as in the real project
    // test below.
    EXPECT_TRUE(compare.ComputeAllFlags());
    const St_PCReport report = BuildProjectCompareReport(compare);
    // The heading plus one row per marker group; s4, being in no group, appears nowhere in the
    // report.
    ASSERT_EQ(report.Rows.size(), 3u);
    // Three leading columns plus as many allele columns as the largest group needs, here the two
    // pairs of TH01.
    ASSERT_EQ(report.ColumnCount, 5);
    EXPECT_EQ(report.Rows[0][1].Text, "Sample");
    EXPECT_EQ(report.Rows[0][2].Text, "Marker");
    EXPECT_EQ(report.Rows[0][3].Text, "Allele 1");
    EXPECT_EQ(report.Rows[0][4].Text, "Allele 2");
    EXPECT_EQ(report.Rows[1][0].Text, "1");
    EXPECT_EQ(report.Rows[1][1].Text, "a.fsa - a.fsa");
    EXPECT_EQ(report.Rows[1][2].Text, "TH01");
    EXPECT_EQ(report.Rows[1][2].Data.Locus, panel.Loci.GetItem(0));
    EXPECT_EQ(report.Rows[1][3].Text, "8");
    // A pair lacking one side is marked as a loss in either direction; here the reference peak is
    // the missing one, and the label comes from the sample peak.
    EXPECT_EQ(report.Rows[1][4].Text, "8 #LOSS");
    EXPECT_EQ(report.Rows[1][4].Data.PeakPair, pair.PeakPairs[2].get());
    // The number stands in the first row of a sample pair and is left blank in the rows of its
    // further markers.
    EXPECT_EQ(report.Rows[2][0].Text, "");
    EXPECT_EQ(report.Rows[2][2].Text, "FGA");
    EXPECT_EQ(report.Rows[2][3].Text, "23");
    // FGA has one peak pair, so its second allele cell is just filling and has no data behind it.
    EXPECT_FALSE(report.Rows[2][4].HasData);
}

TEST(ProjectCompareTest, ZeroHeightsAndScoresNeverStopTheRun)
{
    HandProject r, s;
    ClSample *rs = r.Add("a.fsa"), *ss = s.Add("a.fsa");
    // Height 0 also gives area 0, so the height and area tests both meet a zero reference, against
    // 50 and 500 in the sample.
    St_AllelePeak zero = MakePeak(0, 100.0f, "TH01", "8", 0);
    zero.Score = 4.0f;
    HandProject::AddPeak(rs, zero);
    HandProject::AddPeak(rs, MakePeak(0, 120.0f));
    St_AllelePeak zeroScore = MakePeak(0, 100.0f, "TH01", "8", 50);
    // Here the zero is on the sample side: a reference score of 4 against 0 counts as a
    // difference.
    zeroScore.Score = 0.0f;
    HandProject::AddPeak(ss, zeroScore);
    // A second pair behind the one with zeros; its Deleted flag can be set only if the computation
    // went on past the first pair.
    St_AllelePeak later = MakePeak(0, 120.0f);
    later.Deleted = 1;
    HandProject::AddPeak(ss, later);
    ClProjectCompare compare;
    compare.SetProjects(&r.project, &s.project);
    compare.PairSamples();
    compare.PairAllPeaks();
    EXPECT_TRUE(compare.ComputeAllFlags());
    const St_SampleCompare &pair = *compare.GetItem(0);
    ASSERT_EQ(pair.PeakPairs.size(), 2u);
    EXPECT_EQ(pair.PeakPairs[0]->Flags, TCompareItems().set(ciHeight).set(ciArea).set(ciScore));
    EXPECT_EQ(pair.PeakPairs[1]->Flags, TCompareItems().set(ciDeleted));
    // Clearing drops the sample pairs together with the project pointers, so no pair is left that
    // refers to a project.
    compare.ClearProjects();
    EXPECT_EQ(compare.GetCount(), 0);
    EXPECT_EQ(compare.GetReferenceProject(), nullptr);
}

TEST(ProjectCompareTest, RealProjectAgainstAChangedCopy)
{
    // Declared ahead of the projects, so the folder and the message sink are still there when the
    // projects are destroyed.
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ProgressDlg->Close();
    ClProject reference, second;
    ASSERT_TRUE(LoadAndRunIdentifiler(reference, IdentifilerRunPaths()));
    // Both projects are analysed from the same runs, so whatever the report shows must come from
    // the two changes made below.
    ASSERT_TRUE(LoadAndRunIdentifiler(second, IdentifilerRunPaths()));
    ClSample *positive = nullptr, *mixture = nullptr;
    for (ClSample *sample : second.Samples.GetVector()) {
        if (sample->GetDisplayName(false) == "Positive Control.fsa")
            positive = sample;
        if (sample->GetDisplayName(false) == "MIX05case2_victim.fsa")
            mixture = sample;
    }
    ASSERT_TRUE(positive && mixture);
    // Kept as a pointer into the second project, so that the flagged cell can be checked for
    // holding this very peak and not one that looks the same.
    St_AllelePeak *deleted = nullptr;
    for (const auto &peaks : positive->AlleleData.MarkerPeaks)
        if (!deleted && !peaks.empty())
            deleted = peaks.front();
    ASSERT_NE(deleted, nullptr);
    deleted->Deleted = 1;
    // Keeps the folder and replaces the file name. The sample loses its partner, which turns one
    // pair into two one-sided ones and brings the total to 5. For a path without a slash, rfind
    // gives npos, adding 1 wraps to 0 and the prefix is empty.
    mixture->Path = mixture->Path.substr(0, mixture->Path.rfind('/') + 1) + "Renamed.fsa";

    ClProjectCompare compare;
    compare.SetProjects(&reference, &second);
    EXPECT_EQ(compare.PairSamples(), 5);
    compare.PairAllPeaks();
    EXPECT_TRUE(compare.ComputeAllFlags());
    const St_PCReport report = BuildProjectCompareReport(compare);
    std::vector<const St_PCReportCell *> diffs, losses;
    std::vector<std::string> sampleCells;
    for (const auto &row : report.Rows) {
        // The sample text is filled in just once per pair, so this collects one entry for each
        // pair plus the heading. The marker text is cut at its first space, which reduces the
        // longer note on an unmatched sample to "Unmatched"; without a space the whole text stays.
        if (!row[1].Text.empty())
            sampleCells.push_back(row[1].Text + "|" + row[2].Text.substr(0, row[2].Text.find(' ')));
        for (const St_PCReportCell &cell : row) {
            if (cell.Text.find(" #DIFF") != std::string::npos)
                diffs.push_back(&cell);
            if (cell.Text.find(" #LOSS") != std::string::npos)
                losses.push_back(&cell);
        }
    }
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(diffs[0]->Data.PeakPair->SamplePeak, deleted);
    EXPECT_EQ(diffs[0]->Text, deleted->GetLabel() + " #DIFF");
    // An unmatched sample is reported as a whole; its peaks do not show up as losses one by one.
    EXPECT_TRUE(losses.empty());
    ASSERT_EQ(sampleCells.size(), 6u); // the header and five pairs
    // The one-sided pairs follow the matched ones, first the reference side with "R==>" and then
    // the second project's with "S==>".
    EXPECT_EQ(sampleCells[4], "R==> MIX05case2_victim.fsa|Unmatched");
    EXPECT_EQ(sampleCells[5], "S==> Renamed.fsa|Unmatched");
}

namespace {

// A grouping function that records what it was given and groups by the first letter.
struct RecordedCall {
    // Names and keys are kept as they came in, at the same index, because the grouping function
    // overwrites the group numbers.
    std::vector<std::string> names;
    std::vector<std::pair<int32_t, int32_t>> keys;
    St_CallGroupOption option;
    std::string context;
    // The value the grouping function returns: nonzero means success, and a test sets 0 to play a
    // failure.
    int32_t result = 1;
};
// A plain function cannot capture anything, so it finds its record through this pointer. It must
// be set before RegroupSamples is called.
RecordedCall *recorded = nullptr;

int32_t GroupByFirstLetter(St_StringGroupItem *items, int32_t count, St_CallGroupOption *options)
{
    recorded->option = *options;
    // Copied into a string so that the record does not depend on the caller's buffer after the
    // call; a null context becomes an empty text.
    recorded->context = options->Context ? options->Context : "";
    for (int32_t i = 0; i < count; ++i) {
        recorded->names.emplace_back(items[i].Name);
        // The incoming keys have to be read before the next line replaces the group number with
        // the answer.
        recorded->keys.emplace_back(items[i].Group.GroupNumber, items[i].Group.SecondKey);
        // The answer goes back in the same field. The group is the character code of the first
        // letter, so "a_1" and "a_2" both get 97, while a name starting with x gets -1, meaning no
        // group.
        items[i].Group.GroupNumber = items[i].Name[0] == 'x' ? -1 : items[i].Name[0];
    }
    return recorded->result;
}

} // namespace

TEST(ProjectCompareTest, RegroupingPairsEachReferenceSampleWithTheFirstOfItsGroup)
{
    HandProject r, s;
    r.Add("a_1.fsa");
    r.Add("b_1.fsa");
    r.Add("x1.fsa");
    // A disabled sample is handed to the grouping function like the others and keeps its place in
    // the result.
    r.Add("c_1.fsa", true);
    // b comes before a here, the reverse of the reference project, so pairing by position would
    // give wrong partners.
    s.Add("b_2.fsa");
    s.Add("a_2.fsa");
    s.Add("a_3.fsa");
    s.Add("x2.fsa");
    ClProjectCompare compare;
    compare.SetProjects(&r.project, &s.project);
    compare.PairSamples();
    RecordedCall call;
    recorded = &call;
    // First a refused grouping: the call returns false and the eight one-sided pairs from
    // PairSamples stay as they were, even though group numbers were written.
    call.result = 0;
    EXPECT_FALSE(compare.RegroupSamples(GroupByFirstLetter));
    EXPECT_EQ(compare.GetCount(), 8);
    EXPECT_EQ(call.context, "PRJCOMP");
    EXPECT_EQ(call.option.First, 0);
    EXPECT_EQ(call.option.ReturnGroups, 1);
    EXPECT_EQ(call.option.SecondFlag, 0);
    EXPECT_EQ(call.names, (std::vector<std::string>{"a_1.fsa", "b_1.fsa", "x1.fsa", "c_1.fsa", "b_2.fsa", "a_2.fsa",
                                                    "a_3.fsa", "x2.fsa"}));
    // The group number starts as a running index across both projects, 0 to 7, and the second key
    // tells the sides apart: 0 for the reference, 1 for the other project.
    EXPECT_EQ(call.keys, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1},
                                                                   {7, 1}}));
    // A fresh record, because the function appends to its lists; this also sets the result back to
    // 1.
    call = RecordedCall();
    EXPECT_TRUE(compare.RegroupSamples(GroupByFirstLetter));
    // The record is a local variable, so the pointer is cleared once the last call that uses it is
    // over.
    recorded = nullptr;
    // a_2 and a_3 share a group with a_1, but a_2 comes first in its project and a_3 is left over.
    // x1 and x2 both have -1 and are still not paired with each other. Reference samples come
    // first, then the unused ones.
    EXPECT_EQ(PairNames(compare), (std::vector<std::string>{"a_1.fsa|a_2.fsa", "b_1.fsa|b_2.fsa", "x1.fsa|-",
                                                            "c_1.fsa|-", "-|a_3.fsa", "-|x2.fsa"}));
}

TEST(ProjectCompareTest, RegroupingThroughTheGroupingLibrary)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    TwoWells wells;
    ClProjectCompare &compare = wells.compare;
    // Without a path the library is looked for in the temporary program folder, which does not
    // hold it. The two one-sided pairs must survive the failure.
    EXPECT_FALSE(RegroupByFileNames(compare));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Failed to load DLL file 'Batchwise.dll'.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(compare.GetCount(), 2);
    // With the path of the built library the same comparison succeeds, so a failed attempt does
    // not block a later one. The two well names fall into one group.
    EXPECT_TRUE(RegroupByFileNames(compare, std::string(PLEXO_BIN_DIR) + "/Batchwise.dll"));
    EXPECT_EQ(PairNames(compare), std::vector<std::string>{"well_01.fsa|well_02.fsa"});
    // Still the one message from the failed attempt: success reports nothing.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(ProjectCompareTest, AnUnreadableProgramPathLoadsNoLibraryFromTheCurrentFolder)
{
    ClRecordingMessageSink messages;
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "bin");
    // The link's target is not created; just its folder is. The program folder is therefore taken
    // from the text of the link, not from an existing program file.
    std::filesystem::create_symlink(folder.Path() / "bin" / "Plexotrace", folder.Path() / "exe");
    SetExecutableLink(folder.File("exe"));
    EXPECT_EQ(ProgramFolder(), folder.File("bin"));
    EXPECT_EQ(ProgramFile("Batchwise.dll"), folder.File("bin") + "/Batchwise.dll");
    EXPECT_EQ(ProgramFolderError(), "");

    // The working folder holds the library; the program's path cannot be read.
    std::filesystem::copy_file(std::string(PLEXO_BIN_DIR) + "/Batchwise.dll", folder.Path() / "Batchwise.dll");
    const std::filesystem::path working = std::filesystem::current_path();
    // With a copy of the library in the working folder, a lookup that fell back on a relative name
    // could find it there and regroup the samples, which the checks below would show.
    std::filesystem::current_path(folder.Path());
    SetExecutableLink(folder.File("missing"));
    // Results are only gathered here and checked further down. The link and the working folder
    // belong to the whole process, and a failed ASSERT returns at once, which would skip putting
    // them back for later tests.
    const std::string folderFound = ProgramFolder(), fileFound = ProgramFile("Batchwise.dll");
    TwoWells wells;
    const bool regrouped = RegroupByFileNames(wells.compare);
    SetExecutableLink("");
    // Done before the temporary folder is removed at the end of the test, so the process is not
    // left standing in a deleted folder.
    std::filesystem::current_path(working);
    EXPECT_EQ(folderFound, "");
    EXPECT_EQ(fileFound, "");
    EXPECT_FALSE(regrouped);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The text names the unreadable link and the system's reason, unlike the message for a library
    // that is absent from a known program folder.
    EXPECT_EQ(messages.shown[0].text, "Failed to load DLL file. The program's own path cannot be read (" +
                                          folder.File("missing") + ": No such file or directory).");
    EXPECT_EQ(wells.compare.GetCount(), 2);
}

TEST(ProjectCompareSettingsTest, ShownValuesEnablingAndTheChecksOnOk)
{
    St_ProjectCompareOption options;
    St_ProjectCompareSettingsForm form = St_ProjectCompareSettingsForm::FromOptions(options);
    // The size tolerance is shown as it is, while the height tolerance is stored as a fraction and
    // shown in percent: 0.1 becomes "10".
    EXPECT_EQ(form.SizeText, "0.2");
    EXPECT_EQ(form.HeightText, "10");
    EXPECT_EQ(form.Items, options.CompareItems);
    EXPECT_TRUE(form.IsEditEnabled(ceSize));
    EXPECT_FALSE(form.IsEditEnabled(ceHeight));
    form.MatchMode = cmmMarkerAllele;
    // With marker and allele as the mode, the size serves neither the matching nor, once unticked,
    // the comparison, so its field is disabled. In the same mode with Size ticked it stays
    // enabled.
    form.Items.reset(ciSize);
    EXPECT_FALSE(form.IsEditEnabled(ceSize));
    form.Items.set(ciArea);
    EXPECT_TRUE(form.IsEditEnabled(ceArea));

    struct Case {
        const char *size, *height, *area, *score;
        const char *message;
        En_CompareEdit faulty;
    };
    // The checks stop at the first faulty field, and the order is not that of the columns: with
    // both height and area wrong, area is the one reported. The size needs a decimal point, so
    // "0,3" is refused. It is checked even though Size is unticked at this point.
    const Case cases[] = {
        {"0.3", "15", "20", "5", "", ceNone},
        {"0,3", "15", "20", "5", "Invalid float number!", ceSize},
        {"", "x", "y", "z", "Invalid float number!", ceSize},
        {"0.3", "x", "y", "5", "Invalid integer number!", ceArea},
        {"0.3", "x", "20", "5", "Invalid integer number!", ceHeight},
        {"0.3", "15", "20", "1.5", "Invalid integer number!", ceScore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        form.SizeText = c.size;
        form.HeightText = c.height;
        form.AreaText = c.area;
        form.ScoreText = c.score;
        // Fresh defaults for each case, so that anything written by a refused Apply would show.
        St_ProjectCompareOption changed;
        std::string message;
        // Starts at a value other than ceNone, so the success case proves that Apply sets it.
        En_CompareEdit faulty = ceSize;
        EXPECT_EQ(form.Apply(changed, message, faulty), c.faulty == ceNone);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(faulty, c.faulty);
        if (c.faulty == ceNone) {
            EXPECT_FLOAT_EQ(changed.SizeTolerance, 0.3f);
            // The whole percentages are turned back into fractions: "15" gives 0.15 and "5" gives
            // 0.05.
            EXPECT_FLOAT_EQ(changed.HeightTolerance, 0.15f);
            EXPECT_FLOAT_EQ(changed.AreaTolerance, 0.2f);
            EXPECT_FLOAT_EQ(changed.ScoreTolerance, 0.05f);
            EXPECT_EQ(changed.MatchMode, cmmMarkerAllele);
            EXPECT_EQ(changed.CompareItems, form.Items);
        } else {
            // A refused Apply changes nothing: in the cases where "0.3" was a valid size and a
            // later field was wrong, the tolerance is still the default 0.2.
            EXPECT_FLOAT_EQ(changed.SizeTolerance, 0.2f);
        }
    }
}
