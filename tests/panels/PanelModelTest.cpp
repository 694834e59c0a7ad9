/*
 * Checks the in-memory panel model: a ClPanel holds markers (ClLocus), and each marker holds bins
 * (St_Allele) that point back to it. Two helpers build small panels, then each test changes them
 * and compares sizes, boundaries, order and back pointers. Most expected boundaries follow from
 * one rule: adding a bin makes the marker's range reach at least 0.1 beyond the bin's edges.
 * Boundaries set by hand are therefore assigned after the bins have been added.
 */
#include "panels/model/Panel.h"

#include <gtest/gtest.h>

namespace {

// The bin is allocated here and handed to the marker, which then owns it; callers must not delete
// it. Values are filled in before Add, because Add works out the marker's range from them. With
// the default widths a bin at 100 spans 99.5 to 100.5.
St_Allele *AddBin(ClLocus &locus, float size, float left = 0.5f, float right = 0.5f, const char *label = "")
{
    auto *bin = new St_Allele();
    bin->Size = size;
    bin->DefSize = size;
    bin->Left_Binning = left;
    bin->Right_Binning = right;
    bin->SetLabel(label);
    return locus.Add(bin);
}

// Goes through AddBin, so the marker's range is set as well. An empty size list gives a marker
// without bins and with an unset range.
ClLocus *AddLocus(ClPanel &panel, const char *name, int dye, std::initializer_list<float> sizes)
{
    ClLocus *locus = panel.Loci.New();
    locus->Reset(name, dye, true);
    for (float size : sizes)
        AddBin(*locus, size);
    return locus;
}

TEST(PanelModel, NewMarkerDefaultsAndFirstBinSetsRange)
{
    ClLocus locus("D3", 1, true);
    EXPECT_EQ(locus.GetMarkerTitle(), "D3");
    EXPECT_EQ(locus.n_NucleotideRepeats, 2);
    // A boundary of -1 means not set.
    EXPECT_EQ(locus.LowerBoundary, -1.0f);
    EXPECT_EQ(locus.UpperBoundary, -1.0f);
    EXPECT_EQ(locus.LocusFilter.Locus, &locus);
    EXPECT_EQ(locus.LocusFilter.MinIntensity, 50);
    EXPECT_EQ(locus.LocusFilter.HetroImbalancePer, 60);
    EXPECT_EQ(locus.LocusFilter.StutterPer_N_L4, 10);

    float lower, upper;
    ClLocus empty;
    // Without bins GetRange reports 0 to 0, not the -1 of the unset boundaries.
    empty.GetRange(lower, upper);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_EQ(upper, 0.0f);

    AddBin(locus, 100.0f);
    // 100 - 0.5 - 0.1 = 99.4, and 100 + 0.5 + 0.1 = 100.6 on the other side.
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 99.4f);
    EXPECT_FLOAT_EQ(locus.UpperBoundary, 100.6f);
    EXPECT_EQ(locus.GetItem(0)->Locus, &locus);

    // A bin appended through New has size -1 and leaves the range alone.
    St_Allele *fresh = locus.New();
    EXPECT_EQ(fresh->Size, -1.0f);
    EXPECT_EQ(fresh->Reserved1, 1);
    EXPECT_EQ(fresh->Reserved2, 10);
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 99.4f);
}

TEST(PanelModel, UpdateRangeKeepsEnclosingBoundaries)
{
    // The bins at 100 and 110 need the range 99.4 to 110.6. A boundary already outside the bins is
    // kept; one that cuts into them is replaced, each side on its own.
    struct Case {
        float lower, upper, expectLower, expectUpper;
    } cases[] = {
        {90.0f, 120.0f, 90.0f, 120.0f},  // encloses: unchanged
        {105.0f, 120.0f, 99.4f, 120.0f}, // lower does not enclose
        {0.05f, 120.0f, 99.4f, 120.0f},  // below 0.1 counts as not set
        {90.0f, 105.0f, 90.0f, 110.6f},
    };
    for (const Case &c : cases) {
        ClLocus locus("M", 0, true);
        AddBin(locus, 100.0f);
        AddBin(locus, 110.0f);
        // Assigned after the bins, since adding a bin would adjust the values again.
        locus.LowerBoundary = c.lower;
        locus.UpperBoundary = c.upper;
        locus.UpdateRange();
        EXPECT_FLOAT_EQ(locus.LowerBoundary, c.expectLower) << c.lower;
        EXPECT_FLOAT_EQ(locus.UpperBoundary, c.expectUpper) << c.upper;
    }
}

TEST(PanelModel, BinBelowZeroNeverGivesNegativeBoundary)
{
    ClLocus locus("M", 0, true);
    // The computed lower boundary would be 0.2 - 0.5 - 0.1 = -0.4 and is raised to 0; the upper
    // one, 0.8, is not affected.
    AddBin(locus, 0.2f, 0.5f, 0.5f);
    EXPECT_EQ(locus.LowerBoundary, 0.0f);
    EXPECT_FLOAT_EQ(locus.UpperBoundary, 0.8f);
}

TEST(PanelModel, DeletingBinsPullsRangeIn)
{
    ClLocus locus("M", 0, true);
    St_Allele *low = AddBin(locus, 100.0f);
    St_Allele *middle = AddBin(locus, 110.0f);
    St_Allele *high = AddBin(locus, 120.0f);
    // Removing an inner bin leaves both boundaries alone.
    locus.DeleteBin(middle);
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 99.4f);
    EXPECT_FLOAT_EQ(locus.UpperBoundary, 120.6f);
    locus.DeleteBin(low);
    // After a deletion the lower boundary goes to 1.0 below the new lowest bin, 120 - 1 = 119, not
    // to the 0.6 that adding a bin of this width gives.
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 119.0f);
    locus.DeleteBin(high);
    EXPECT_EQ(locus.GetCount(), 0);
    // Deleting the last bin does not unset the range; the marker keeps the boundaries it had.
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 119.0f);
    EXPECT_FLOAT_EQ(locus.UpperBoundary, 120.6f);

    ClLocus other("O", 0, true);
    St_Allele *foreign = AddBin(other, 50.0f);
    // A bin of another marker is ignored, and its owner keeps it.
    locus.DeleteBin(foreign);
    EXPECT_EQ(other.GetCount(), 1);
}

TEST(PanelModel, LowestOfThreeSetsLowerTo109)
{
    ClLocus locus("M", 0, true);
    St_Allele *low = AddBin(locus, 100.0f);
    AddBin(locus, 110.0f);
    AddBin(locus, 120.0f);
    // The next bin at 110 becomes the lowest, so the boundary moves to 110 - 1 = 109.
    locus.DeleteBin(low);
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 109.0f);
}

TEST(PanelModel, ClearUnsetsRangeAndResetKeepsNameWhenNoneGiven)
{
    ClLocus locus("Keep", 2, true);
    AddBin(locus, 100.0f);
    // A null name keeps the old title, while dye and enabled flag are taken over and the bins and
    // range are cleared.
    locus.Reset(nullptr, 3, false);
    EXPECT_EQ(locus.GetMarkerTitle(), "Keep");
    EXPECT_EQ(locus.DyeIndex, 3);
    EXPECT_EQ(locus.Enabled, 0);
    EXPECT_EQ(locus.GetCount(), 0);
    EXPECT_EQ(locus.LowerBoundary, -1.0f);

    locus.Reset("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, true);
    // Of the 36 characters given, 31 are kept.
    EXPECT_EQ(locus.GetMarkerTitle().size(), 31u);
}

TEST(PanelModel, ScaleBinsFromLowerAndRefusedOnOverlap)
{
    // Scaling moves the bin centres but not their widths. At factor 1.1 the centres end at 100.1
    // and 101.2. With width 0.5 the facing edges are 100.6 and 100.7, which is allowed; with 0.6
    // they are 100.7 and 100.6, an overlap, and the whole change is refused.
    struct Case {
        float width;
        bool refused;
    } cases[] = {{0.5f, false}, {0.6f, true}};
    for (const Case &c : cases) {
        ClLocus locus("M", 0, true);
        AddBin(locus, 100.0f, c.width, c.width);
        AddBin(locus, 101.0f, c.width, c.width);
        // The lower boundary is the fixed point, so distances count from 99: bin 100 goes to 99 +
        // 1 * 1.1 = 100.1, and the upper boundary to 99 + 3 * 1.1 = 102.3.
        locus.LowerBoundary = 99.0f;
        locus.UpperBoundary = 102.0f;
        locus.ScaleBins(1.1f, true);
        if (c.refused) {
            EXPECT_FLOAT_EQ(locus.GetItem(0)->Size, 100.0f);
            EXPECT_FLOAT_EQ(locus.GetItem(1)->Size, 101.0f);
            EXPECT_FLOAT_EQ(locus.UpperBoundary, 102.0f);
        } else {
            EXPECT_FLOAT_EQ(locus.GetItem(0)->Size, 100.1f);
            EXPECT_FLOAT_EQ(locus.GetItem(1)->Size, 101.2f);
            EXPECT_FLOAT_EQ(locus.GetItem(1)->DefSize, 101.2f);
            EXPECT_FLOAT_EQ(locus.UpperBoundary, 102.3f);
        }
        EXPECT_FLOAT_EQ(locus.LowerBoundary, 99.0f);
    }
}

TEST(PanelModel, ScaleBinsFromUpperKeepsUpper)
{
    ClLocus locus("M", 0, true);
    AddBin(locus, 100.0f);
    AddBin(locus, 110.0f);
    locus.LowerBoundary = 90.0f;
    locus.UpperBoundary = 120.0f;
    // With false the upper boundary stays fixed: bin 100 goes to 120 - 20 * 0.5 = 110, and the
    // lower boundary to 120 - 30 * 0.5 = 105.
    locus.ScaleBins(0.5f, false);
    EXPECT_FLOAT_EQ(locus.GetItem(0)->Size, 110.0f);
    EXPECT_FLOAT_EQ(locus.GetItem(1)->Size, 115.0f);
    EXPECT_FLOAT_EQ(locus.LowerBoundary, 105.0f);
    EXPECT_FLOAT_EQ(locus.UpperBoundary, 120.0f);
}

TEST(PanelModel, SortShiftAndWidth)
{
    ClLocus locus("M", 0, true);
    AddBin(locus, 120.0f, 0.5f, 0.5f, "c");
    AddBin(locus, 100.0f, 0.5f, 0.5f, "a");
    AddBin(locus, 110.0f, 0.5f, 0.5f, "b");
    locus.SortBins();
    // Labels show that whole bins are reordered, not just their sizes.
    EXPECT_EQ(locus.GetItem(0)->GetLabel(), "a");
    EXPECT_EQ(locus.GetItem(2)->GetLabel(), "c");
    // Saved before the shift, which moves the boundaries together with Size and DefSize.
    const float lower = locus.LowerBoundary;
    locus.ShiftBins(2.5f);
    EXPECT_FLOAT_EQ(locus.GetItem(0)->Size, 102.5f);
    EXPECT_FLOAT_EQ(locus.GetItem(0)->DefSize, 102.5f);
    EXPECT_FLOAT_EQ(locus.LowerBoundary, lower + 2.5f);
    locus.SetBinWidth(0.3f);
    for (const St_Allele *bin : locus.GetVector()) {
        EXPECT_FLOAT_EQ(bin->Left_Binning, 0.3f);
        EXPECT_FLOAT_EQ(bin->Right_Binning, 0.3f);
    }
}

TEST(PanelModel, CopyIsDeepAndOwnersPointToCopy)
{
    ClPanel panel;
    panel.PanelName = "Kit";
    panel.n_Ploidy = 3;
    panel.PanelType = PanelType_AFLP;
    ClLocus *locus = AddLocus(panel, "D3", 1, {100.0f, 104.0f});
    locus->n_NucleotideRepeats = 4;
    // Set by hand to a value that the bins alone would not give, so a copy that recomputed the
    // range from them would be noticed.
    locus->LowerBoundary = 90.0f;
    locus->LocusFilter.MinIntensity = 77;

    ClPanel copy(panel);
    ASSERT_EQ(copy.Loci.GetCount(), 1);
    ClLocus *copied = copy.Loci.GetItem(0);
    EXPECT_NE(copied, locus);
    EXPECT_EQ(copy.PanelName, "Kit");
    EXPECT_EQ(copy.n_Ploidy, 3);
    EXPECT_EQ(copy.PanelType, PanelType_AFLP);
    EXPECT_EQ(copied->n_NucleotideRepeats, 4);
    EXPECT_EQ(copied->LowerBoundary, 90.0f);
    EXPECT_EQ(copied->LocusFilter.MinIntensity, 77);
    // Back pointers must lead to the copy. If they still led to the source, they would dangle once
    // the source panel is destroyed.
    EXPECT_EQ(copied->LocusFilter.Locus, copied);
    for (const St_Allele *bin : copied->GetVector())
        EXPECT_EQ(bin->Locus, copied);
    copied->GetItem(0)->Size = 1.0f;
    EXPECT_FLOAT_EQ(locus->GetItem(0)->Size, 100.0f);

    ClPanel assigned;
    // The target already has a marker, which shows that assignment replaces the content instead of
    // adding to it.
    AddLocus(assigned, "Old", 0, {50.0f});
    assigned = panel;
    EXPECT_EQ(assigned.Loci.GetCount(), 1);
    EXPECT_EQ(assigned.Loci.GetItem(0)->GetMarkerTitle(), "D3");
}

TEST(PanelModel, FindLocusIgnoresCaseAndFiltersDye)
{
    ClPanel panel;
    ClLocus *blue = AddLocus(panel, "vWA", 0, {150.0f});
    ClLocus *green = AddLocus(panel, "VWA", 1, {160.0f});
    // Without a dye the first match in panel order wins; with a dye, markers of other dyes are
    // skipped.
    EXPECT_EQ(panel.FindLocus("vwa"), blue);
    EXPECT_EQ(panel.FindLocus("vwa", 1), green);
    EXPECT_EQ(panel.FindLocus("vwa", 2), nullptr);
    EXPECT_EQ(panel.FindLocus("TH01"), nullptr);
}

TEST(PanelModel, SortLociByDyeThenLowerBoundary)
{
    ClPanel panel;
    AddLocus(panel, "G2", 1, {100.0f});
    AddLocus(panel, "B2", 0, {300.0f});
    AddLocus(panel, "B1", 0, {200.0f});
    AddLocus(panel, "G1", 1, {50.0f});
    // Dye comes first, then the lower boundary: B1 at 199.4 goes before B2 at 299.4, and all of
    // dye 0 before dye 1.
    panel.SortLoci();
    const char *expected[] = {"B1", "B2", "G1", "G2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.Loci.GetItem(i)->GetMarkerTitle(), expected[i]);

    std::vector<ClLocus *> loci;
    EXPECT_EQ(panel.GetLociOfDye(1, loci), 2);
    EXPECT_EQ(loci[0]->GetMarkerTitle(), "G1");
}

TEST(PanelModel, RemoveEmptyLociLeavesMarkersWithBins)
{
    ClPanel panel;
    AddLocus(panel, "A", 0, {100.0f});
    // Two empty markers in a row, because a loop that moves on after each removal would skip the
    // second.
    AddLocus(panel, "B", 0, {});
    AddLocus(panel, "C", 0, {});
    AddLocus(panel, "D", 0, {200.0f});
    AddLocus(panel, "E", 0, {300.0f});
    panel.RemoveEmptyLoci();
    ASSERT_EQ(panel.Loci.GetCount(), 3);
    EXPECT_EQ(panel.Loci.GetItem(1)->GetMarkerTitle(), "D");
}

TEST(PanelModel, MoveBinToLocus)
{
    ClPanel panel;
    ClLocus *source = AddLocus(panel, "D3", 1, {100.0f, 104.0f});
    St_Allele *bin = source->GetItem(0);

    // The exact title of the bin's own marker changes nothing and returns the same bin.
    EXPECT_EQ(panel.MoveBinToLocus(bin, "D3"), bin);

    // Same marker in another case: the bin ends up last in its own marker.
    St_Allele *moved = panel.MoveBinToLocus(bin, "d3");
    ASSERT_EQ(panel.Loci.GetCount(), 1);
    EXPECT_EQ(source->GetCount(), 2);
    EXPECT_EQ(source->GetItem(1), moved);
    EXPECT_FLOAT_EQ(moved->Size, 100.0f);

    // Into a new marker of the same dye; the emptied source goes away.
    St_Allele *first = panel.MoveBinToLocus(source->GetItem(0), "NEW");
    St_Allele *second = panel.MoveBinToLocus(source->GetItem(0), "NEW");
    ASSERT_EQ(panel.Loci.GetCount(), 1);
    ClLocus *target = panel.Loci.GetItem(0);
    EXPECT_EQ(target->GetMarkerTitle(), "NEW");
    EXPECT_EQ(target->DyeIndex, 1);
    EXPECT_EQ(target->Enabled, 1);
    // Bins are appended in the order moved and not sorted by size: 104 comes before 100.
    EXPECT_EQ(target->GetItem(0), first);
    EXPECT_EQ(target->GetItem(1), second);
    EXPECT_EQ(second->Locus, target);
}

TEST(PanelModel, LocusAndBinLimits)
{
    ClPanel panel;
    ClLocus *a = AddLocus(panel, "A", 0, {100.0f, 110.0f});
    ClLocus *b = AddLocus(panel, "B", 0, {150.0f, 160.0f});
    ClLocus *c = AddLocus(panel, "C", 0, {200.0f});
    // Lies between A and B but has another dye. If it counted, the lower limit of B would be 120.6
    // instead of 110.6.
    AddLocus(panel, "Other", 1, {120.0f});

    float low, high;
    // Limits are the facing boundaries of the neighbours with the same dye: the upper one of A and
    // the lower one of C. A side without a neighbour gives -1, as for A below and C above.
    panel.GetLocusLimits(b, low, high);
    EXPECT_FLOAT_EQ(low, 110.6f);
    EXPECT_FLOAT_EQ(high, 199.4f);
    panel.GetLocusLimits(a, low, high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_FLOAT_EQ(high, 149.4f);
    panel.GetLocusLimits(c, low, high);
    EXPECT_FLOAT_EQ(low, 160.6f);
    EXPECT_EQ(high, -1.0f);

    panel.GetBinLimits(b->GetItem(0), low, high);
    EXPECT_FLOAT_EQ(low, 110.6f); // from the marker before
    // Towards a bin in the same marker the limit is that bin's edge without the 0.1 margin: 160 -
    // 0.5 = 159.5.
    EXPECT_FLOAT_EQ(high, 159.5f);
    panel.GetBinLimits(b->GetItem(1), low, high);
    EXPECT_FLOAT_EQ(low, 150.5f);
    EXPECT_FLOAT_EQ(high, 199.4f);

    // A neighbour without bins counts with its empty extent.
    ClLocus *empty = AddLocus(panel, "E", 0, {});
    empty->LowerBoundary = 300.0f;
    empty->UpperBoundary = 310.0f;
    panel.GetLocusLimits(c, low, high);
    // The 300 set on the empty marker is not used as the limit.
    EXPECT_FLOAT_EQ(high, 999999.9f);
}

TEST(PanelModel, SetAllBinWidths)
{
    ClPanel panel;
    AddLocus(panel, "A", 0, {100.0f});
    AddLocus(panel, "B", 1, {200.0f});
    // Reaches the markers of both dyes.
    panel.SetAllBinWidths(1.5f);
    for (const ClLocus *locus : panel.Loci.GetVector())
        EXPECT_FLOAT_EQ(locus->GetItem(0)->Left_Binning, 1.5f);
}

TEST(PanelModel, LabelsAndCommentsAreCutToTheirFields)
{
    St_Allele bin;
    bin.SetLabel("0123456789ABCDEFGHIJ");
    // 15 of the 20 characters are kept; for comments the limit is 31.
    EXPECT_EQ(bin.GetLabel(), "0123456789ABCDE");
    bin.SetComments(std::string(40, 'x'));
    EXPECT_EQ(bin.GetComments().size(), 31u);
}

} // namespace
