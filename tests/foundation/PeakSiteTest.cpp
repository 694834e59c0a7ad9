/*
 * Checks that a peak site takes its dye, size, window and label from a bin, and that sites sort by
 * dye and then by size. A bin is made through a locus, given float sizes and tied to a site, which
 * stores whole tenths while several getters keep reading the bin. The last test runs the same path
 * on imported panel data, from import to panel to sites to sorted pointers. The fixture matters
 * because one test changes a global precision setting.
 */
#include "model/sites/PeakSite.h"

#include "ChartSettingsGuard.h"
#include "common/AbifTestTraces.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Restores the chart settings after each test.
class PeakSiteTest : public ::testing::Test {
private:
    ChartSettingsGuard m_saved;
};

// The left and right values are distances from the size, not positions: size 100.04 with 0.5 on
// both sides gives a window from 99.54 to 100.54.
St_Allele *AddBin(ClLocus &locus, const char *label, float size, float left, float right)
{
    St_Allele *bin = locus.New();
    bin->SetLabel(label);
    bin->Size = size;
    bin->Left_Binning = left;
    bin->Right_Binning = right;
    return bin;
}

TEST_F(PeakSiteTest, FreeSite)
{
    St_PeakSite site;
    EXPECT_EQ(site.Dye, 0);
    EXPECT_EQ(site.Selected, 1);
    EXPECT_FALSE(site.HasBin());
    EXPECT_FALSE(site.IsControlProbe());
    // Without a bin the getters work from the stored tenths, so 1000 reads as 100.0.
    site.Size = 1000;
    site.Low = 995;
    site.High = 1010;
    site.Label = "free";
    EXPECT_FLOAT_EQ(site.GetSize(), 100.0f);
    EXPECT_FLOAT_EQ(site.GetLow(), 99.5f);
    EXPECT_FLOAT_EQ(site.GetHigh(), 101.0f);
    EXPECT_EQ(site.GetLabel(), "free");
    // The text gives the distance to each edge: 100.0 - 99.5 = 0.5 and 101.0 - 100.0 = 1.0.
    EXPECT_EQ(site.GetWindowText(), "0.5 - 1.0");
    site.SetBin(nullptr);
    EXPECT_EQ(site.Size, 1000);
    EXPECT_FALSE(site.HasBin());
}

TEST_F(PeakSiteTest, SiteTiedToBin)
{
    ClLocus locus("D5S818", 3, true);
    // 100.04 rounds to 1000 tenths, so the exact float from GetSize and the stored Size can be
    // told apart.
    St_Allele *bin = AddBin(locus, "11", 100.04f, 0.5f, 0.5f);
    St_PeakSite site;
    site.Label = "own";
    site.SetBin(bin);
    EXPECT_EQ(site.Bin, bin);
    EXPECT_EQ(site.Locus, &locus);
    EXPECT_EQ(site.Dye, 3);
    EXPECT_EQ(site.Size, 1000);
    EXPECT_EQ(site.Low, 995);
    EXPECT_EQ(site.High, 1005);
    EXPECT_FLOAT_EQ(site.GetSize(), 100.04f);
    EXPECT_EQ(site.GetSizeText(), "100.0");
    EXPECT_EQ(site.GetLabel(), "11");
    EXPECT_FALSE(site.IsControlProbe());

    // Read through the bin at each call; the stored tenths stay as tied.
    bin->Size = 101.0f;
    bin->Control = 1;
    bin->SetLabel("12");
    EXPECT_FLOAT_EQ(site.GetSize(), 101.0f);
    EXPECT_FLOAT_EQ(site.GetLow(), 100.5f);
    EXPECT_FLOAT_EQ(site.GetHigh(), 101.5f);
    EXPECT_EQ(site.GetLabel(), "12");
    EXPECT_TRUE(site.IsControlProbe());
    EXPECT_EQ(site.Size, 1000);
    FragConfig.DecimalPrecision = 2;
    // The bin is at 101.0 by now, so "100.00" shows that this text comes from the stored tenths,
    // unlike GetSize.
    EXPECT_EQ(site.GetSizeText(), "100.00");

    // Only the probe bit makes a control probe; a kit's ladder allele is a
    // control bin of ladder calls only. Setting the probe keeps the ladder bit.
    struct St_Case {
        int32_t control;
        bool probe, ladder;
        // Set and clear run one after the other on the same bin, so this is the value after both
        // steps, not after clearing the starting value.
        int32_t probeSet, probeCleared;
    };
    const St_Case cases[] = {
        {0, false, false, BinControlProbe, 0},
        {BinControlProbe, true, true, BinControlProbe, 0},
        {BinLadderAllele, false, true, BinControlProbe | BinLadderAllele, BinLadderAllele},
        {BinControlProbe | BinLadderAllele, true, true, BinControlProbe | BinLadderAllele, BinLadderAllele},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.control);
        bin->Control = c.control;
        EXPECT_EQ(site.IsControlProbe(), c.probe);
        EXPECT_EQ(IsControlProbeBin(*bin), c.probe);
        // Either bit counts here: the row with only the probe bit expects true as well.
        EXPECT_EQ(IsLadderControlBin(*bin), c.ladder);
        SetControlProbeBin(*bin, true);
        EXPECT_EQ(bin->Control, c.probeSet);
        SetControlProbeBin(*bin, false);
        EXPECT_EQ(bin->Control, c.probeCleared);
    }
}

TEST_F(PeakSiteTest, CompareSitesByDyeThenSize)
{
    struct Case {
        int dyeA, sizeA, dyeB, sizeB, sign;
    };
    // Dye outranks size: in the first row 3000 comes before 1000 because dye 0 is below dye 1.
    const Case cases[] = {{0, 3000, 1, 1000, -1}, {1, 1000, 0, 3000, 1}, {2, 1000, 2, 1005, -1},
                          {2, 1005, 2, 1000, 1},  {4, 800, 4, 800, 0}};
    for (const Case &c : cases) {
        St_PeakSite a, b;
        a.Dye = c.dyeA;
        a.Size = c.sizeA;
        b.Dye = c.dyeB;
        b.Size = c.sizeB;
        const int r = ComparePeakSites(&a, &b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

// Sites of every bin of the real Identifiler panel: windows, labels and the
// sorted column order of the allele report.
TEST_F(PeakSiteTest, RealPanelBins)
{
    ClRecordingMessageSink messages;
    ClGeneMapperImport import;
    ASSERT_TRUE(import.ImportForeignPanelFile(TestDataPath("panels/Identifiler_Panels_v1.txt")));
    ASSERT_TRUE(import.ImportForeignBinFile(TestDataPath("panels/Identifiler_Bins_v1.txt")));
    ASSERT_FALSE(import.Panels.empty());
    ClPanel panel;
    GMPanelToPanel(import.Panels[0], panel);

    std::vector<St_PeakSite> sites;
    for (ClLocus *locus : panel.Loci.GetVector())
        for (St_Allele *bin : locus->GetVector()) {
            // Growing the vector can move its elements, so pointers to sites are taken only after
            // this loop has ended.
            sites.emplace_back();
            sites.back().SetBin(bin);
        }
    ASSERT_GT(sites.size(), 200u);
    const St_PeakSite *th01_93 = nullptr;
    for (const St_PeakSite &site : sites) {
        SCOPED_TRACE(site.GetLabel());
        EXPECT_EQ(site.Dye, site.Locus->DyeIndex);
        EXPECT_LE(site.Low, site.Size);
        EXPECT_LE(site.Size, site.High);
        // Rounding to tenths is off by at most 0.05; the extra 0.0001 leaves room for float error.
        EXPECT_NEAR(site.GetSize(), site.Size * 0.1f, 0.0501f); // halves round up
        EXPECT_FALSE(site.IsControlProbe()) << "an identity kit has no control probes";
        if (site.GetLabel() == "9.3" && site.Locus->GetMarkerTitle() == "TH01")
            th01_93 = &site;
    }
    ASSERT_NE(th01_93, nullptr);
    EXPECT_EQ(th01_93->GetWindowText(), "0.5 - 0.4");

    std::vector<const St_PeakSite *> order;
    for (const St_PeakSite &site : sites)
        order.push_back(&site);
    // Equal sites must compare as false, since std::sort needs a strict order; testing for <= 0
    // would break that.
    std::sort(order.begin(), order.end(),
              [](const St_PeakSite *a, const St_PeakSite *b) { return ComparePeakSites(a, b) < 0; });
    for (size_t k = 1; k < order.size(); ++k) {
        ASSERT_LE(order[k - 1]->Dye, order[k]->Dye);
        if (order[k - 1]->Dye == order[k]->Dye) {
            ASSERT_LE(order[k - 1]->Size, order[k]->Size);
        }
    }
}

} // namespace
