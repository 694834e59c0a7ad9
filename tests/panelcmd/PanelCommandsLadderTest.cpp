// The panel editor's commands over the real Identifiler ladder: building a
// panel from it, bin heights, the major and minor adjustments and the marker
// commands that build bins from its summary curves.
#include "PanelCmdTestSupport.h"

#include "model/base/PeakRecords.h"
#include "panels/markers/MarkerSample.h"
#include "panels/markers/SummaryCurves.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The suite loads and analyses one real ladder run, then shares the kit, the standard, the ladder
// and its summary curves between the tests through static members. A test that edits a panel must
// work on its own copy (ClPanel panel = *kit), because a change to the kit itself would reach the
// tests that run after it and spoil the reference KitBinsFound measures against.
class PanelCommandsLadder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kit = LoadIdentifilerPanel().release();
        standard = MakeIdentifilerStandard().release();
        ladder = LoadRun("Identifiler LADDER.fsa", SampleType_Ladder, kit, standard).release();
        // The result is stored rather than asserted here, so that SetUp can report a failed
        // analysis in each test.
        analysed = AnalyseSample(*ladder, IdentifilerOptions(), IdentifilerAnalysisType);
        // The curves come from the ladder alone, so its peaks decide what the commands below find.
        BuildSummaryCurves(MarkerSamplesOf({ladder}), average, maximum);
    }
    static void TearDownTestSuite()
    {
        // The run was loaded with the kit and the standard, so it is deleted before them.
        delete ladder;
        delete standard;
        delete kit;
    }

    // A fatal failure in SetUp keeps the test body from running, so no test works on a ladder that
    // was not analysed.
    void SetUp() override { ASSERT_TRUE(analysed); }

    // An editor over the panel with the ladder shown.
    void Show(St_RecordedEditor &editor) const
    {
        // The context gets the addresses of the shared curves, not copies. A test that needs other
        // curves sets these three fields itself, as the major adjustment does.
        editor.context.Samples = {ladder};
        editor.context.Average = &average;
        editor.context.Maximum = &maximum;
    }

    // Distance from a size to the nearest bin of the panel's markers of the dye.
    static float NearestBin(const ClPanel &panel, int dye, float size)
    {
        // Stays at this huge value when the dye has no bins, so a comparison with a tolerance
        // fails instead of matching by accident.
        float best = 1e9f;
        for (const ClLocus *marker : panel.Loci.GetVector())
            if (marker->DyeIndex == dye)
                for (const St_Allele *bin : marker->GetVector())
                    best = std::min(best, std::fabs(bin->Size - size));
        return best;
    }

    // The kit's ladder bins (its control bins) with a bin of the panel within 0.5 bp, and their count.
    static std::pair<int, int> KitBinsFound(const ClPanel &panel)
    {
        int found = 0, total = 0;
        for (const ClLocus *marker : kit->Loci.GetVector())
            for (const St_Allele *bin : marker->GetVector())
                if (bin->Control) {
                    ++total;
                    // Bins are matched by dye and size only, not by marker or label. One panel bin
                    // can therefore count for two kit bins that both lie within 0.5 of it.
                    found += NearestBin(panel, marker->DyeIndex, bin->Size) <= 0.5f ? 1 : 0;
                }
        return {found, total};
    }

    static inline ClPanel *kit = nullptr;
    static inline ClSizeStandard *standard = nullptr;
    static inline ClSample *ladder = nullptr;
    static inline bool analysed = false;
    static inline ClMatrix<float> average, maximum;

    // Made anew for each test, so sink.shown holds only the messages of that test, and answers set
    // in one test do not carry over to the next.
    ClRecordingMessageSink sink;
};

TEST_F(PanelCommandsLadder, APanelBuiltFromTheLadderCoversItsAlleles)
{
    ClPanel panel = *kit;
    St_RecordedEditor editor(panel);
    Show(editor);
    // A marker and a bin are selected first so that the checks after the build can tell that both
    // pointers into the old markers were cleared.
    editor.state.CurrentMarker = panel.Loci.GetItem(0);
    editor.state.SelectBin(panel.Loci.GetItem(0)->GetItem(0));
    BuildPanelFromSamples(editor.context, &panel, IdentifilerAnalysisType, 100);
    EXPECT_EQ(editor.state.CurrentMarker, nullptr);
    EXPECT_EQ(editor.state.SelectedBin, nullptr);
    EXPECT_TRUE(editor.Modified());
    // The recorder adds 1 for on and takes 1 for off, so zero means that the busy cursor calls
    // were balanced.
    EXPECT_EQ(editor.busy, 0);
    ASSERT_GT(panel.Loci.GetCount(), 8);

    // Every ladder allele of the kit lies in one of the markers; none in the standard's dye.
    int inside = 0, total = 0;
    for (const ClLocus *kitMarker : kit->Loci.GetVector())
        for (const St_Allele *bin : kitMarker->GetVector()) {
            if (!bin->Control)
                continue;
            ++total;
            for (ClLocus *marker : panel.Loci.GetVector()) {
                float lower, upper;
                marker->GetRange(lower, upper);
                if (marker->DyeIndex == kitMarker->DyeIndex && bin->Size >= lower && bin->Size <= upper) {
                    ++inside;
                    // Stops at the first marker that holds the bin, so overlapping markers cannot
                    // count it twice and lift the share above the truth.
                    break;
                }
            }
        }
    // A share of 90 percent in whole numbers: with 200 control bins, 180 inside pass (18000 >=
    // 18000) and 179 fail (17900).
    EXPECT_GE(inside * 100, total * 90) << inside << " of " << total;
    for (int i = 0; i < panel.Loci.GetCount(); ++i) {
        const ClLocus *marker = panel.Loci.GetItem(i);
        EXPECT_NE(marker->DyeIndex, ladder->Status.StandardDye) << marker->GetMarkerTitle();
        if (i > 0) {
            const ClLocus *before = panel.Loci.GetItem(i - 1);
            // Markers must be ordered by dye, then by lower boundary within a dye; equal
            // boundaries are accepted.
            EXPECT_TRUE(before->DyeIndex < marker->DyeIndex ||
                        (before->DyeIndex == marker->DyeIndex && before->LowerBoundary <= marker->LowerBoundary));
        }
    }
    EXPECT_EQ(panel.n_Ploidy, kit->n_Ploidy);

    // An empty context still sets the ploidy for the plant type, though no marker is built.
    ClPanel plant;
    St_RecordedEditor other(plant);
    BuildPanelFromSamples(other.context, &plant, PanelType_FragmentPlant, 100);
    EXPECT_EQ(plant.n_Ploidy, 10);
    EXPECT_EQ(plant.Loci.GetCount(), 0); // nothing shown, nothing built
}

TEST_F(PanelCommandsLadder, BinHeightsFollowTheLadderPeaks)
{
    ClPanel panel = *kit;
    St_RecordedEditor editor(panel);
    Show(editor);
    UpdateBinHeights(editor.context);
    int high = 0, controls = 0;
    for (const ClLocus *marker : panel.Loci.GetVector())
        for (const St_Allele *bin : marker->GetVector()) {
            // The floor of 1 holds for every bin, also for those that are not control bins; only
            // the control bins are expected to reach 200.
            EXPECT_GE(bin->Height, 1);
            if (bin->Control) {
                ++controls;
                high += bin->Height >= 200 ? 1 : 0;
            }
        }
    EXPECT_GE(high * 100, controls * 90) << high << " of " << controls;
}

TEST_F(PanelCommandsLadder, MajorAdjustmentMatchesTheDyesTheCurvesHold)
{
    // A shifted kit, with a marker in dye 4 where the curves (of four dyes here) end.
    ClPanel panel = *kit;
    // A shift of 2.0 is well outside the 0.5 window of KitBinsFound, so few bins should match
    // until the panel is adjusted.
    for (ClLocus *marker : panel.Loci.GetVector())
        marker->ShiftBins(2.0f);
    // FillPanel appends to the markers already there but also renames the panel to "Test", so the
    // kit's name is put back afterwards.
    FillPanel(panel, {{"Extra", 4, {250.0f}}});
    panel.PanelName = kit->PanelName;
    ClMatrix<float> average4, maximum4;
    // Four rows cover dyes 0 to 3, so the extra marker in dye 4 has no curve to be matched
    // against.
    average4.Resize(4, average.GetColCount());
    maximum4.Resize(4, maximum.GetColCount());
    for (int dye = 0; dye < 4; ++dye)
        for (int i = 0; i < average.GetColCount(); ++i) {
            average4.At(dye, i) = average.At(dye, i);
            maximum4.At(dye, i) = maximum.At(dye, i);
        }
    St_RecordedEditor editor(panel);
    editor.context.Samples = {ladder};
    editor.context.Average = &average4;
    editor.context.Maximum = &maximum4;
    const auto [before, total] = KitBinsFound(panel);
    ASSERT_TRUE(MatchPanel(editor.context));
    const auto [after, total2] = KitBinsFound(panel);
    // Confirms that the shift really displaced the bins; without this the check after the
    // adjustment could pass on an untouched panel.
    EXPECT_LT(before * 100, total * 20);
    EXPECT_GE(after * 100, total2 * 85) << after << " of " << total2;
    const ClLocus *extra = panel.FindLocus("Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_FLOAT_EQ(extra->GetItem(0)->Size, 250.0f);
    // A marker without a curve must keep its size and must not be announced as changed either.
    EXPECT_EQ(std::count(editor.changed.begin(), editor.changed.end(), extra), 0);
    EXPECT_GT(editor.changed.size(), 8u);
    EXPECT_EQ(editor.modified.back(), std::make_pair(true, true));
}

TEST_F(PanelCommandsLadder, MinorAdjustmentPutsDisplacedBinsBack)
{
    ClPanel panel = *kit;
    // Only Size moves, while DefSize and the marker boundaries stay. The 0.6 is just over the 0.5
    // window, but a neighbour can still match: bins at 99 and 100 move to 99.6 and 100.6, and the
    // first is now 0.4 from 100. The count before is therefore only compared with the one after,
    // not held to a low limit.
    for (ClLocus *marker : panel.Loci.GetVector())
        for (St_Allele *bin : marker->GetVector())
            bin->Size += 0.6f;
    St_RecordedEditor editor(panel);
    Show(editor);
    const auto [before, total] = KitBinsFound(panel);
    ASSERT_TRUE(AdjustPanel(editor.context, &panel));
    const auto [after, total2] = KitBinsFound(panel);
    EXPECT_GT(after, before);
    EXPECT_GE(after * 100, total2 * 90) << after << " of " << total2;
    EXPECT_FALSE(editor.changed.empty());
    EXPECT_EQ(editor.modified.back(), std::make_pair(true, true));
    EXPECT_EQ(editor.busy, 0);
    // A zero balance would also result from no calls at all, so this shows that the cursor was
    // really switched.
    EXPECT_GT(editor.busyCalls, 0);
}

TEST_F(PanelCommandsLadder, AdjustMarkerBringsAShiftedMarkerBack)
{
    ClPanel panel = *kit;
    ClLocus *marker = panel.FindLocus("D8S1179");
    ASSERT_NE(marker, nullptr);
    // Read before the shift, since the same bin is compared with it afterwards.
    const float original = marker->GetItem(0)->Size;
    marker->ShiftBins(3.0f);
    St_RecordedEditor editor(panel, marker->DyeIndex);
    Show(editor);
    editor.state.ActiveMarkerUnderPointer = marker;
    ASSERT_TRUE(AdjustMarkerToCurve(editor.context));
    EXPECT_NEAR(marker->GetItem(0)->Size, original, 0.3f);
    // Exactly one notification, for the marker under the pointer; a second one or one for another
    // marker fails.
    EXPECT_EQ(editor.changed, (std::vector<const ClLocus *>{marker}));
}

TEST_F(PanelCommandsLadder, CreateMarkerRefusesAnExistingNameAndAsksAgain)
{
    // Dye 0 empty around D8S1179; a marker named Blue_NEW in dye 1.
    const ClLocus *kitMarker = kit->FindLocus("D8S1179");
    ASSERT_NE(kitMarker, nullptr);
    ASSERT_EQ(kitMarker->DyeIndex, 0);
    ClPanel panel;
    FillPanel(panel, {{"Blue_NEW", 1, {300.0f}}});
    St_RecordedEditor editor(panel, 0);
    Show(editor);
    editor.state.Range = {10, 0, 90, 100};
    // The range spans the kit marker's own boundaries, so the new marker should find the same
    // ladder peaks.
    editor.state.RangeFrom = kitMarker->LowerBoundary;
    editor.state.RangeTo = kitMarker->UpperBoundary;
    std::vector<std::string> offered;
    const TCreateMarkerDialog previous =
        SetCreateMarkerDialog([&offered](std::string &name, St_CreateMarkerOptions &options, int) {
            // The first call leaves the suggested name as it is, which collides with the marker in
            // dye 1 and is refused. The second call is offered the same name again and answers
            // "D8", which is free.
            offered.push_back(name);
            if (offered.size() == 2)
                name = "D8";
            options.FixBinWidth = 1;
            options.BinWidth = 0.4f;
            return true;
        });
    const bool created = CreateMarkerInRange(editor.context);
    // The previous dialog is restored before the first ASSERT, because a failing ASSERT leaves the
    // test at once and the installed lambda refers to a local vector.
    SetCreateMarkerDialog(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(offered, (std::vector<std::string>{"Blue_NEW", "Blue_NEW"}));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Marker 'Blue_NEW' already exists!");
    ClLocus *marker = panel.FindLocus("D8");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->DyeIndex, 0);
    EXPECT_GE(marker->GetCount(), kitMarker->GetCount() / 2);
    for (const St_Allele *bin : marker->GetVector()) {
        EXPECT_FLOAT_EQ(bin->Left_Binning, 0.4f);
        EXPECT_FLOAT_EQ(bin->Right_Binning, 0.4f);
    }
    EXPECT_EQ(editor.changed, (std::vector<const ClLocus *>{marker}));
    // Modified but without the refresh flag, unlike the two panel adjustments, which report true
    // for both.
    EXPECT_EQ(editor.modified.back(), std::make_pair(true, false));
    EXPECT_FALSE(editor.state.HasRange());
    EXPECT_EQ(panel.Loci.GetItem(0), marker); // sorted by dye
}

TEST_F(PanelCommandsLadder, CreateMarkerInTheStandardsDyeAsksFirst)
{
    ClPanel panel;
    const int standardDye = ladder->Status.StandardDye;
    St_RecordedEditor editor(panel, standardDye);
    Show(editor);
    editor.state.Range = {10, 0, 90, 100};
    editor.state.RangeFrom = 100.0;
    editor.state.RangeTo = 200.0;
    // The scripted answer declines the question, so the command must return false and add no
    // marker.
    sink.answers = {En_MsgResult::No};
    EXPECT_FALSE(CreateMarkerInRange(editor.context));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text,
              "Current dye is the internal standard dye, continue to create a marker in this dye?");
    EXPECT_EQ(sink.shown[0].caption, "Confirm");
    // The range is dropped on refusal too, not only after a marker was made.
    EXPECT_FALSE(editor.state.HasRange());
    EXPECT_EQ(panel.Loci.GetCount(), 0);
}

TEST_F(PanelCommandsLadder, UpdateAllelesRebuildsTheBinsOfTheMarker)
{
    ClPanel panel = *kit;
    ClLocus *marker = panel.FindLocus("vWA");
    ASSERT_NE(marker, nullptr);
    const int kitBins = marker->GetCount();
    const float lower = marker->LowerBoundary, upper = marker->UpperBoundary;
    // Strips the marker to its first bin, so that the later count can only be reached by building
    // bins again.
    while (marker->GetCount() > 1)
        marker->DeleteBin(marker->GetItem(1));
    // The boundaries saved before the deletions are put back, so the update works over the
    // marker's full span whatever the deletions did to them.
    marker->LowerBoundary = lower;
    marker->UpperBoundary = upper;
    St_RecordedEditor editor(panel, marker->DyeIndex);
    Show(editor);
    editor.state.ActiveMarkerUnderPointer = marker;
    // The selected bin is one the rebuild replaces, so the selection must be empty afterwards.
    editor.state.SelectBin(marker->GetItem(0));
    std::string shownName;
    const TCreateMarkerDialog previous =
        SetUpdateMarkerDialog([&shownName](std::string &name, St_CreateMarkerOptions &, int) {
            shownName = name;
            return true;
        });
    const bool updated = UpdateMarkerAlleles(editor.context);
    SetUpdateMarkerDialog(previous);
    ASSERT_TRUE(updated);
    EXPECT_EQ(shownName, "vWA");
    EXPECT_EQ(marker->GetMarkerTitle(), "vWA");
    EXPECT_GE(marker->GetCount(), kitBins / 2);
    EXPECT_EQ(editor.state.SelectedBin, nullptr);
    EXPECT_EQ(editor.changed, (std::vector<const ClLocus *>{marker}));
    EXPECT_GE(editor.repaints, 1);
}

TEST_F(PanelCommandsLadder, UpdateAllelesKeepsTheNameOfAPeakPanelsMarker)
{
    // Peak panels (SNaPshot here) get one bin per peak, built in a marker the
    // algorithm renames; the command keeps the marker's own name.
    ClPanel panel = *kit;
    panel.PanelType = PanelType_SnapShot;
    ClLocus *marker = panel.FindLocus("vWA");
    ASSERT_NE(marker, nullptr);
    St_RecordedEditor editor(panel, marker->DyeIndex);
    Show(editor);
    editor.state.ActiveMarkerUnderPointer = marker;
    // The dialog accepts only when it is handed type 1; with another type it cancels and the test
    // fails at the ASSERT on the result. It leaves the name alone, so the title checked below is
    // not one typed in by the dialog.
    const TCreateMarkerDialog previous =
        SetUpdateMarkerDialog([](std::string &, St_CreateMarkerOptions &, int type) { return type == 1; });
    const bool updated = UpdateMarkerAlleles(editor.context);
    SetUpdateMarkerDialog(previous);
    ASSERT_TRUE(updated);
    EXPECT_EQ(marker->GetMarkerTitle(), "vWA");
    EXPECT_GT(marker->GetCount(), 0);
}

} // namespace
