/*
 * Lets the chart logic run without a window or any painting. The host answers the logic's
 * questions from plain fields that a test can set beforehand, and it keeps what the logic asks for
 * as counters, last values or lists to be read back afterwards. The panel builder supplies markers
 * whose bins all lie within the host's default axis.
 */
#pragma once
// Test support for the panel editor's chart logic: a chart host kept in
// memory and a small two-dye panel.

#include "editors/paneledit/PanelEditChart.h"
#include "panels/model/Panel.h"

#include <memory>
#include <string>
#include <vector>

class ClMemoryPanelEditHost : public IPanelEditChartHost {
public:
    St_SurfaceRect GetPlotRect() const override { return Plot; }
    void GetTopAxis(double &min, double &max) const override
    {
        min = Top[0];
        max = Top[1];
    }
    // Writes the fields that GetTopAxis reads, so a zoom made by the logic is seen by its next
    // query. The bottom axis stays as it was.
    void SetTopAxis(double min, double max) override
    {
        Top[0] = min;
        Top[1] = max;
    }
    void GetBottomAxis(double &min, double &max) const override
    {
        min = Bottom[0];
        max = Bottom[1];
    }
    int GetChartHeight() const override { return ChartHeight; }
    void SetBottomMarginPercent(int percent) override { BottomMargin = percent; }
    bool IsGelMode() const override { return Gel; }
    bool HasSamples() const override { return Samples; }
    void AutoScaleY() override { ++AutoScales; }
    void SwitchDye(int dye) override { SwitchedTo.push_back(dye); }
    void RebuildSeries() override { ++Rebuilds; }
    void Repaint() override { ++Repaints; }
    void RepaintRange() override { ++RangeRepaints; }
    void CancelChartMouse(bool cancel) override { MouseCancelled = cancel; }
    void SetCursor(En_PanelCursor cursor) override { Cursor = cursor; }
    void FillBinTable(St_Allele *select) override { TableFills.push_back(select); }
    void ShowInfoText(const std::string &text) override { Info = text; }

    // 8 pixels per bp over 100 .. 200 bp.
    St_SurfaceRect Plot{40, 40, 800, 300};
    // With the plot's left edge at 40, a size of 110 bp lies at x = 40 + 10 * 8 = 120.
    double Top[2] = {100, 200};
    double Bottom[2] = {100, 200};
    int ChartHeight = 400;
    // No percentage has this value, so -1 tells that the margin was never set.
    int BottomMargin = -1;
    bool Gel = false;
    bool Samples = false;
    int AutoScales = 0;
    // Keeps each call in order, so repeated switches can be told apart from a single one.
    std::vector<int> SwitchedTo;
    int Rebuilds = 0;
    int Repaints = 0;
    int RangeRepaints = 0;
    bool MouseCancelled = false;
    En_PanelCursor Cursor = En_PanelCursor::Default;
    std::vector<St_Allele *> TableFills;
    std::string Info;
};

inline St_Allele *AddTestBin(ClLocus &locus, float size, const std::string &name, float half = 0.5f)
{
    auto *bin = new St_Allele;
    bin->Size = bin->DefSize = size;
    bin->Left_Binning = bin->Right_Binning = half;
    bin->SetLabel(name);
    locus.Add(bin);
    return bin;
}

// Dye 0: "M1" with bins at 110, 114, 118 and "M2" at 140, 144; dye 1: "M3"
// at 120. Half widths 0.5 bp.
inline std::unique_ptr<ClPanel> MakeTestPanel()
{
    auto panel = std::make_unique<ClPanel>();
    panel->PanelName = "Two Dyes";
    auto *m1 = new ClLocus("M1", 0, true);
    auto *m2 = new ClLocus("M2", 0, true);
    auto *m3 = new ClLocus("M3", 1, true);
    panel->Loci.Add(m1);
    panel->Loci.Add(m2);
    panel->Loci.Add(m3);
    AddTestBin(*m1, 110, "10");
    AddTestBin(*m1, 114, "11");
    AddTestBin(*m1, 118, "12");
    AddTestBin(*m2, 140, "7");
    AddTestBin(*m2, 144, "");
    // At 120 bp this bin falls between the ranges of M1 and M2, so only its dye keeps it apart
    // from them.
    AddTestBin(*m3, 120, "5");
    return panel;
}
