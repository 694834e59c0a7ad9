/*
 * Moves print choices between the settings store, the program-wide option records and the states
 * behind the setup dialogs. A dialog state is a working copy: Load fills it from a record and
 * works out which controls are offered, and Store writes it back, so a record stays as it was
 * until Store is called. Both program-wide records are built on first use and live until the
 * program ends. Numbers from the settings store are pulled into range on loading, while
 * StoreStored writes the fields as they stand.
 */
#include "reports/print/PrintOptions.h"

#include "settings/FragConfig.h"

#include <algorithm>

void St_SamplePrintOption::LoadStored()
{
    const auto &p = FragConfig.Print;
    // The clamp comes before the narrowing cast, so a stored -1 becomes 0 rather than 255, and a
    // stored 7 becomes 1.
    PrintType = static_cast<uint8_t>(std::clamp(p.PrintType, 0, 1));
    PrintRange = static_cast<uint8_t>(std::clamp(p.PrintRange, 0, 1));
    ShowGraph = p.IsShowGraph;
    ShowPeakTable = p.IsShowPeak;
    for (int d = 0; d < PrintDyeCount; ++d)
        ShowDye[d] = p.IsShowDye[d];
    MixDyes = p.IsMixDye;
    PrintPrjComments = p.IsPrintPrjComments;
    PrjCommentsOnEachPage = p.IsPrintPrjCommentsInEachPage;
    LabelDyesAndPeakNums = p.IsLabelDyesAndPeakNums;
    PrintMarkers = p.IsPrintMarkers;
    PrintAlleles = p.IsPrintAlleles;
    AbideByPanel = p.IsAbideByPanel;
    NewPageForSample = p.IsNewPageForSample;
    AutoScaleMarkers = p.IsAutoScaleMarkers;
    GroupedByDye = p.IsGroupedByDye;
    // A stored height of 5 becomes 10 and one of 250 becomes 100. The fields that hold for one run
    // only are not touched here.
    ChartHeight = std::clamp(p.ChartHeight, 10, 100);
}

void St_SamplePrintOption::StoreStored() const
{
    auto &p = FragConfig.Print;
    p.PrintType = PrintType;
    p.PrintRange = PrintRange;
    p.IsShowGraph = ShowGraph;
    p.IsShowPeak = ShowPeakTable;
    for (int d = 0; d < PrintDyeCount; ++d)
        p.IsShowDye[d] = ShowDye[d];
    p.IsMixDye = MixDyes;
    p.IsPrintPrjComments = PrintPrjComments;
    p.IsPrintPrjCommentsInEachPage = PrjCommentsOnEachPage;
    p.IsLabelDyesAndPeakNums = LabelDyesAndPeakNums;
    p.IsPrintMarkers = PrintMarkers;
    p.IsPrintAlleles = PrintAlleles;
    p.IsAbideByPanel = AbideByPanel;
    p.IsNewPageForSample = NewPageForSample;
    p.IsAutoScaleMarkers = AutoScaleMarkers;
    p.IsGroupedByDye = GroupedByDye;
    p.ChartHeight = ChartHeight;
}

St_SamplePrintOption &SamplePrintOption()
{
    static St_SamplePrintOption option;
    return option;
}

void St_ReportSetupState::Load(const St_SamplePrintOption &o)
{
    Option = o;
    Option.ChartHeight = std::clamp(static_cast<int>(o.ChartHeight), 10, 100);
    // With a DyeCount of 4, entries 0 to 3 are enabled and entry 4 is not. ShowDye keeps its value
    // even for a disabled dye.
    for (int d = 0; d < PrintDyeCount; ++d)
        DyeEnabled[d] = d < o.DyeCount;
    PeakTableEnabled = DyeAndNumEnabled = Option.PrintType == 0;
    CommentsOnEachPageEnabled = Option.PrintPrjComments;
}

void St_ReportSetupState::Store(St_SamplePrintOption &o, uint8_t action) const
{
    // The whole record is replaced, including the run-only fields as they were at Load, so Action
    // has to be set after this copy.
    o = Option;
    o.Action = action;
    o.ChartHeight = std::clamp(static_cast<int>(Option.ChartHeight), 10, 100);
}

void St_ReportSetupState::PrintTypeClicked(int printType)
{
    Option.PrintType = static_cast<uint8_t>(printType);
    // Going back to type 0 offers the peak table and the dye line again but does not restore the
    // three choices cleared here.
    if (printType == 1) {
        Option.ShowPeakTable = false;
        Option.LabelDyesAndPeakNums = false;
        Option.PrintPrjComments = false;
        CommentsOnEachPageEnabled = false;
    }
    PeakTableEnabled = DyeAndNumEnabled = printType == 0;
}

void St_ReportSetupState::PrintCommentsClicked(bool on)
{
    Option.PrintPrjComments = on;
    CommentsOnEachPageEnabled = on;
}

namespace {
bool g_printStatistics = false;
bool g_printSummary = false;
} // namespace

// The constructor points both switches at file-level variables, so copied records still share them
// and writing through one record changes them for all.
St_MLPAPrintOption::St_MLPAPrintOption() : PrintStatistics(&g_printStatistics), PrintSummary(&g_printSummary) {}

St_MLPAPrintOption &MLPAPrintOption()
{
    static St_MLPAPrintOption option;
    return option;
}

void St_MLPAPrintDialogState::Load(const St_MLPAPrintOption &o)
{
    SampleMode = o.SampleMode;
    DyeMode = o.DyeMode;
    ProbeOrder = o.ProbeOrder;
    PrintLowQuality = o.PrintLowQuality;
    PrintStatistics = *o.PrintStatistics;
    PrintSummary = *o.PrintSummary;
    // The choice shows as off when there is no synthetic reference, whatever the record holds;
    // Store then leaves the record's own value alone.
    ListSynthetic = false;
    SyntheticEnabled = o.SyntheticReference;
    if (SyntheticEnabled)
        ListSynthetic = o.ListSyntheticSamples;
    MaxSynthetic = std::clamp(o.MaxSyntheticSamples, 1, 50);
    SampleNames.clear();
    SampleFlags.clear();
    DyeNames.clear();
    DyeFlags.clear();
    for (int i = 0; i < o.Samples.Count(); ++i) {
        SampleNames.push_back(o.Samples[i].Text);
        SampleFlags.push_back(o.Samples[i].Selected);
    }
    for (int i = 0; i < o.Dyes.Count(); ++i) {
        DyeNames.push_back(o.Dyes[i].Text);
        DyeFlags.push_back(o.Dyes[i].Selected);
    }
}

void St_MLPAPrintDialogState::Store(St_MLPAPrintOption &o, int result) const
{
    o.OutputMode = result == 0 ? 0 : result == 1 ? 1 : 255;
    o.SampleMode = static_cast<uint8_t>(SampleMode);
    o.DyeMode = static_cast<uint8_t>(DyeMode);
    o.ProbeOrder = static_cast<uint8_t>(ProbeOrder);
    o.PrintLowQuality = PrintLowQuality;
    *o.PrintStatistics = PrintStatistics;
    *o.PrintSummary = PrintSummary;
    o.MaxSyntheticSamples = std::clamp(MaxSynthetic, 1, 50);
    if (o.SyntheticReference)
        o.ListSyntheticSamples = ListSynthetic;
    // Flags are matched by position and the shorter list ends the loop, so entries added to the
    // record after Load keep their selection.
    for (int i = 0; i < o.Samples.Count() && static_cast<size_t>(i) < SampleFlags.size(); ++i)
        o.Samples[i].Selected = SampleFlags[static_cast<size_t>(i)];
    for (int i = 0; i < o.Dyes.Count() && static_cast<size_t>(i) < DyeFlags.size(); ++i)
        o.Dyes[i].Selected = DyeFlags[static_cast<size_t>(i)];
}
