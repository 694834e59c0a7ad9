// MSI on the shared Identifiler runs with the positive control as reference:
// a copy of it, the ladder and a copy shifted by one repeat at one marker
// through the group rows, and a run whose size call failed in the default group.

#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "modules/instability/msi/MSISettings.h"
#include "settings/FragConfig.h"
#include "modules/instability/msi/MSIAnalysis.h"
#include "modules/instability/msi/MSIReport.h"
#include "panels/model/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Runs the MSI comparison on sized runs and checks both the per-marker results and the report
// grid. The suite setup builds one project that the tests share and moves the trace of one marker
// in one sample. Each test then fills its own set in the same order: options, group rows,
// Recompute, and for the report tests attach, SetSet and RefreshReport. Because samples and panel
// outlive a single test, a test that changes one of them has to put it back.
class MSIIdentifiler : public ::testing::Test {
protected:
    // Runs once before the first test. The shift comes last because it reads the called alleles
    // and the trace of a sample that must already have been added.
    static void SetUpTestSuite()
    {
        project = new St_IdentifilerProject();
        copy = project->AddRun("Positive Control.fsa", SampleType_Normal, "Positive Control copy.fsa",
                               IdentifilerAnalysisType);
        shifted = project->AddRun("Positive Control.fsa", SampleType_Normal, "Positive Control shifted.fsa",
                                  IdentifilerAnalysisType);
        failed = project->AddRun("../prt-cnv/no_peaks.fsa", SampleType_Normal, "no_peaks.fsa",
                                 IdentifilerAnalysisType);
        // Its flat standard channel still matches the Identifiler standard with a
        // low score here; the analysis sees it as the project keeps it, size call failed.
        failed->Status.SizeCallScore = 0;
        ShiftOneMarker();
    }
    // Only the project is deleted here. The sample pointers and shiftedMarker are not cleared, so
    // nothing may use them after this point.
    static void TearDownTestSuite()
    {
        delete project;
        project = nullptr;
    }

    // The trace of the first marker (in panel order) whose bins reach one repeat
    // past its called alleles, moved one repeat to the right within the marker.
    static void ShiftOneMarker()
    {
        // Stops at the first marker with room for the shift. If none has room, shiftedMarker stays
        // null, which the first test asserts against before using it.
        for (ClLocus *locus : project->Panel->Loci.GetVector()) {
            // -1 means no called allele yet. Position is in tenths of a base, the same scale as
            // the trace index, while GetBinExtent gives whole bases, hence the factors of 10
            // below.
            int first = -1, last = -1;
            for (const St_AllelePeak *p : shifted->AlleleData.AllelePeaks.GetVector())
                if (!p->Deleted && p->Dye == locus->DyeIndex && locus->GetMarkerTitle() == p->MarkerName) {
                    first = first < 0 ? p->Position : std::min(first, p->Position);
                    last = std::max(last, p->Position);
                }
            float low = 0.0f, high = 0.0f;
            // A marker without a called allele in this sample, or without a bin extent, has
            // nothing to move or no limits to move within.
            if (first < 0 || !locus->GetBinExtent(low, high))
                continue;
            const int shift = locus->n_NucleotideRepeats * 10;
            // Two bases either side of the outer alleles take the whole peaks along. With alleles
            // at 1500 and 1540 and a repeat of 4, the shift is 40 and the window runs from 1480 to
            // 1560.
            const int from = first - 20, to = last + 20;
            // The window must start inside the bins and still end inside them once moved. In the
            // example the bins have to span at least 148.0 to 160.0, otherwise the peaks could
            // land in a neighbouring marker.
            if (from < int(low * 10.0f) || to + shift > int(high * 10.0f))
                continue;
            float *trace = shifted->AlleleData.Traces.GetRow(locus->DyeIndex);
            // The level at the left edge of the window stands in for baseline and later fills the
            // gap that the move leaves.
            const float floor = trace[from];
            // Copies from right to left because source and target overlap. Going upwards would
            // overwrite points before they were read and repeat the first stretch. In the example
            // 1600 takes 1560 first and 1520 takes 1480 last.
            for (int x = to + shift; x >= from + shift; --x)
                trace[x] = trace[x - shift];
            // Without this fill the old left part of the window would remain beside its moved
            // copy. In the example 1480 to 1519 become flat.
            for (int x = from; x < from + shift; ++x)
                trace[x] = floor;
            // Only the trace has changed; the sample's AllelePeaks keep their old positions. The
            // marker is remembered so that tests can tell it from the untouched ones.
            shiftedMarker = locus;
            return;
        }
    }

    static St_IdentifilerProject *project;
    static ClSample *copy, *shifted, *failed;
    static const ClLocus *shiftedMarker;
};

St_IdentifilerProject *MSIIdentifiler::project = nullptr;
ClSample *MSIIdentifiler::copy = nullptr;
ClSample *MSIIdentifiler::shifted = nullptr;
ClSample *MSIIdentifiler::failed = nullptr;
const ClLocus *MSIIdentifiler::shiftedMarker = nullptr;

// The default thresholds of the "MSI" settings section.
void UseDefaults(St_MSIOptions &o)
{
    const St_MSIConfig defaults;
    o.MinIntensity = defaults.MinIntensity;
    o.MinLocalPercent = defaults.MinLocalPercent;
    o.LeftStutterPercent = defaults.LeftStutterPercent;
    o.RightStutterPercent = defaults.RightStutterPercent;
    o.DoFilterStutter = defaults.DoFilterStutter;
    o.QuantifyByMethod = defaults.QuantifyByMethod;
    o.LowerRatio = defaults.LowerRatio;
    o.UpperRatio = defaults.UpperRatio;
    o.ShowLoss = defaults.ShowLoss;
}

TEST_F(MSIIdentifiler, CopyIsStableLadderAndShiftedMarkerAreUnstable)
{
    ASSERT_NE(shiftedMarker, nullptr);
    ASSERT_FALSE(failed->IsSized());
    ClSample *control = project->PositiveControl();
    ClMSISet set;
    UseDefaults(set.Options);
    // One inner list is one group, and its first name becomes the reference. Names must match the
    // display names of the samples passed along with the rows.
    const TSampleGroupRows rows = {{control->GetDisplayName(false), copy->GetDisplayName(false),
                                    shifted->GetDisplayName(false), project->Ladder()->GetDisplayName(false)}};
    ASSERT_EQ(ApplyMSIGroupRows(set, rows, project->GetSamples(), project->Panel.get(), false), 0);
    ASSERT_EQ(set.GetGroupCount(), 1);
    set.Recompute(nullptr);
    const ClMSIGroup *group = set.GetGroup(0);
    ASSERT_EQ(group->GetReferenceSample(), control);
    const int markers = project->Panel->Loci.GetCount();
    // The cast is unchecked and a sample outside the set would give no usable unit, so call this
    // only for samples named in the rows.
    const auto unitOf = [&](ClSample *s) { return static_cast<ClMSIUnit *>(set.FindUnit(s)); };

    // The control is also a unit of its own group, so it is compared with itself and must come out
    // as stable as its copy.
    for (ClSample *s : {control, copy}) {
        ClMSIUnit *u = unitOf(s);
        ASSERT_EQ(u->GetLocusResults().GetCount(), markers);
        for (const St_MSILocusData *d : u->GetLocusResults().GetVector()) {
            // Text 4 is the marker's call, "POS", "NEG" or empty when there is none; text 0 is the
            // gain and loss comment, empty for a stable marker.
            EXPECT_EQ(GetMSILocusText(d, 4), "NEG") << d->Locus->GetMarkerTitle();
            EXPECT_EQ(GetMSILocusText(d, 0), "");
            for (const St_CompareData *r : d->Data)
                EXPECT_TRUE(r->Class == ccEquivalent || r->Class == ccUnknown);
        }
        EXPECT_FALSE(u->GetValidPeaks().empty());
    }

    const ClMSIUnit *s = unitOf(shifted);
    for (const St_MSILocusData *d : s->LocusData.GetVector()) {
        SCOPED_TRACE(d->Locus->GetMarkerTitle());
        const std::string text = GetMSILocusText(d, 0);
        if (d->Locus == shiftedMarker) {
            EXPECT_EQ(GetMSILocusText(d, 4), "POS");
            // rfind with position 0 tests for a prefix. Moving the alleles by a repeat makes new
            // ones appear and old ones vanish, so the comment needs a gain part followed by a loss
            // part.
            EXPECT_EQ(text.rfind("Gain:", 0), 0u) << text;
            EXPECT_NE(text.find("   Loss:"), std::string::npos) << text;
        } else {
            EXPECT_EQ(GetMSILocusText(d, 4), "NEG");
            EXPECT_EQ(text, "");
        }
    }

    // The ladder shows every allele: its extra peaks are gains named by their sizes.
    int unstable = 0;
    for (const St_MSILocusData *d : unitOf(project->Ladder())->LocusData.GetVector()) {
        std::string gains = "Gain:";
        // The bare prefix is 5 characters long, so a colon goes in only from the second size on:
        // sizes A and B give "Gain:A:B".
        for (const St_CompareData *r : d->Data)
            if (r->Class == ccGain)
                gains += (gains.size() > 5 ? ":" : "") + r->ComparePeak->Peak->GetSizeText();
        // Skipping here can't hide a stable marker, since the count after the loop must equal the
        // number of markers.
        if (GetMSILocusText(d, 4) != "POS")
            continue;
        ++unstable;
        const std::string text = GetMSILocusText(d, 0);
        // Only the start is compared because a loss part may follow the gains. A marker without
        // gains has no list to compare.
        if (gains.size() > 5) {
            EXPECT_EQ(text.substr(0, gains.size()), gains) << d->Locus->GetMarkerTitle();
        }
    }
    EXPECT_EQ(unstable, markers);
}

TEST_F(MSIIdentifiler, DefaultGroupWithoutAGroupFile)
{
    ClMSISet set;
    UseDefaults(set.Options);
    // Order matters: without group rows all samples form one group and the first becomes the
    // reference, here the copy and not the positive control.
    std::vector<ClSample *> samples = {copy, failed, project->PositiveControl()};
    EXPECT_EQ(ApplyMSIGroupRows(set, {}, samples, project->Panel.get(), false), 0);
    ASSERT_EQ(set.GetGroupCount(), 1);
    EXPECT_EQ(set.GetGroup(0)->GetReferenceSample(), copy);
    EXPECT_EQ(set.GetGroup(0)->GetUnitCount(), 3);
    set.Recompute(nullptr);
    // The run whose size call failed is in the group without a call.
    const ClMSIUnit *f = static_cast<ClMSIUnit *>(set.FindUnit(failed));
    ASSERT_NE(f, nullptr);
    // An unsized run still gets an entry for every marker, so the empty calls below are checked on
    // real entries and not on an empty list.
    ASSERT_EQ(f->LocusData.GetCount(), project->Panel->Loci.GetCount());
    for (const St_MSILocusData *d : f->LocusData.GetVector())
        EXPECT_EQ(GetMSILocusText(d, 4), "");
    for (const St_CompareData *r : f->CompareData.GetVector())
        EXPECT_EQ(r->Class, ccUnknown);
    for (const St_MSILocusData *d :
         static_cast<ClMSIUnit *>(set.FindUnit(project->PositiveControl()))->LocusData.GetVector())
        EXPECT_EQ(GetMSILocusText(d, 4), "NEG");
}

TEST_F(MSIIdentifiler, ReportRowsPerGroupWithStatusOnlyWhereTheMarkerMoved)
{
    ClSample *control = project->PositiveControl();
    ClMSISet set;
    UseDefaults(set.Options);
    // Group 1: the control with its copy, the shifted copy and the ladder;
    // group 2: the copy as the reference of the control.
    const TSampleGroupRows rows = {{control->GetDisplayName(false), copy->GetDisplayName(false),
                                    shifted->GetDisplayName(false), project->Ladder()->GetDisplayName(false)},
                                   {copy->GetDisplayName(false), control->GetDisplayName(false)}};
    ASSERT_EQ(ApplyMSIGroupRows(set, rows, project->GetSamples(), project->Panel.get(), false), 0);
    set.Recompute(nullptr);
    ClProject owner;
    owner.FileName = "/data/run1.bfp";
    ClMSIReport report;
    report.AttachProject(&owner);
    report.SetSet(&set);
    report.RefreshReport();
    // A reference, not a copy, so the checks after each later RefreshReport see the rebuilt grid.
    const ClReportGrid &grid = report.Grid;

    int bins = 0;
    for (const ClLocus *locus : project->Panel->Loci.GetVector())
        bins += locus->GetCount();
    // Two fixed columns, number and sample name, then one column per bin across all markers. The
    // six rows are the four units of group 1 and the two of group 2.
    ASSERT_EQ(grid.GetColCount(), 2 + bins);
    ASSERT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.FixedCols, 2);
    EXPECT_EQ(grid.FixedRows, 0);
    const std::vector<std::pair<std::string, ClSample *>> expected = {
        {"1.C", control}, {"1.1", copy},    {"1.2", shifted}, {"1.3", project->Ladder()},
        {"2.C", copy},    {"2.1", control}};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(grid.GetText(0, row), expected[size_t(row)].first);
        EXPECT_EQ(grid.GetText(1, row), expected[size_t(row)].second->GetDisplayName(true));
    }
    // The reference row carries the bin labels.
    const ClLocus *first = project->Panel->Loci.GetItem(0);
    EXPECT_EQ(grid.GetText(2, 0), first->GetItem(0)->GetLabel());

    // Collects the non-empty status texts of a row and, when a marker is given, checks that cells
    // with a record belong to it. It uses EXPECT because ASSERT can't be used in a function that
    // returns a value, hence the null test on cell before it is read.
    const auto statusCells = [&](int row, const ClLocus **marker) {
        std::vector<std::string> texts;
        for (int col = 2; col < grid.GetColCount(); ++col) {
            const std::string &text = grid.GetText(col, row);
            EXPECT_TRUE(text.empty() || text == "-1" || text == "1") << row << "," << col << " " << text;
            if (text.empty())
                continue;
            texts.push_back(text);
            const auto *cell = dynamic_cast<const St_MSICellData *>(grid.GetObject(col, row));
            EXPECT_NE(cell, nullptr);
            if (marker && cell && cell->Record) {
                EXPECT_EQ(cell->Record->Site->Locus, *marker) << col;
            }
        }
        return texts;
    };
    EXPECT_TRUE(statusCells(1, nullptr).empty());
    EXPECT_TRUE(statusCells(5, nullptr).empty());
    // The shifted copy's row may show a status at the moved marker alone, and both signs must
    // occur since that marker gains and loses alleles.
    const std::vector<std::string> moved = statusCells(2, &shiftedMarker);
    EXPECT_NE(std::find(moved.begin(), moved.end(), "1"), moved.end());
    EXPECT_NE(std::find(moved.begin(), moved.end(), "-1"), moved.end());
    EXPECT_FALSE(statusCells(3, nullptr).empty());

    // Reference rows bold in the number cell on sky blue; sample rows plain.
    EXPECT_TRUE(report.CellStyle(0, 0).Bold);
    EXPECT_EQ(report.CellStyle(0, 0).Back, En_MSICellBack::SkyBlue);
    // Arguments are column, then row: this is a bin column of the reference row, so the blue
    // reaches beyond the number cell.
    EXPECT_EQ(report.CellStyle(5, 0).Back, En_MSICellBack::SkyBlue);
    EXPECT_FALSE(report.CellStyle(0, 1).Bold);
    EXPECT_EQ(report.CellStyle(0, 1).Back, En_MSICellBack::Grid);

    // Equivalent shown: the copy's matching bins read "0".
    report.Settings.ShowEquivalent = true;
    report.RefreshReport();
    int zeros = 0;
    for (int col = 2; col < grid.GetColCount(); ++col)
        zeros += grid.GetText(col, 1) == "0";
    EXPECT_GT(zeros, 10);

    // Restricted to one marker: only its columns.
    report.SetMarkerFilter(project->Panel->Loci.GetItem(0));
    report.RefreshReport();
    EXPECT_EQ(grid.GetColCount(), 2 + first->GetCount());
    // The grid is not refreshed after this, so it still holds one marker's columns; the checks
    // that follow don't read it.
    report.SetMarkerFilter(nullptr);

    // The name is the project's file name with its extension replaced by the report suffix, in the
    // same folder.
    EXPECT_EQ(report.GetDefaultFileName(), "/data/run1_MSI_Report.txt");
    std::ostringstream header;
    report.WriteHeader(header);
    EXPECT_EQ(header.str().rfind("MSI Analysis Report\n", 0), 0u);
}

TEST_F(MSIIdentifiler, ReportShowsADisabledSampleOnlyWithThePreference)
{
    ClSample *control = project->PositiveControl();
    ClMSISet set;
    UseDefaults(set.Options);
    const TSampleGroupRows rows = {{control->GetDisplayName(false), copy->GetDisplayName(false),
                                    project->Ladder()->GetDisplayName(false)}};
    ASSERT_EQ(ApplyMSIGroupRows(set, rows, project->GetSamples(), project->Panel.get(), false), 0);
    set.Recompute(nullptr);
    ClProject owner;
    ClMSIReport report;
    report.AttachProject(&owner);
    report.SetSet(&set);
    // FragConfig is global and copy is shared by the suite, so both are restored at the end. The
    // checks in between are EXPECTs, which let a failing test still reach that code.
    const bool savedShow = FragConfig.ShowDiabledSamples;
    // Set after Recompute, so the comparison has already included the sample and only the report's
    // choice of rows is tested.
    copy->Status.Disabled = true;
    for (const bool show : {false, true}) {
        FragConfig.ShowDiabledSamples = show;
        report.RefreshReport();
        // Control, copy and ladder give three rows, two without the disabled copy. When shown, the
        // copy keeps its place as row 1, which the style checks rely on.
        EXPECT_EQ(report.Grid.GetRowCount(), show ? 3 : 2) << show;
        if (show) {
            EXPECT_EQ(report.CellStyle(1, 1).Back, En_MSICellBack::ButtonFace);
            EXPECT_FALSE(report.CellStyle(1, 1).Bold);
        }
    }
    copy->Status.Disabled = false;
    FragConfig.ShowDiabledSamples = savedShow;
}

} // namespace
