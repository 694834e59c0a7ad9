#pragma once
// The column of MSI charts inside the MSI window. Its charts are opened by
// sample; the unit a chart shows is the one last asked for that sample
// (a sample may be compared in more than one group).

#include "views/allele_qt/AlleleViewerFrame.h"

#include <functional>
#include <map>

class ClMSISet;
class ClMSIUnit;
class TMSIChartFrame;

class TMSIViewerFrame : public TAlleleViewerFrame {
public:
    TMSIViewerFrame(QWidget *owner, ClMSISet *set, ClSampleArray *samples);

    // Shows exactly the unit's chart; the chart, or null when none opened.
    TMSIChartFrame *ShowUnit(ClMSIUnit *unit);
    // The unit shown for the sample, else the sample's first unit in the set.
    ClMSIUnit *UnitOf(const ClSample *sample) const;
    TMSIChartFrame *MSIChart(int index) const;
    // Before the groups are rebuilt: no chart keeps a unit of the old groups.
    void DetachUnits();

    TParentChartFrame *NewChartFrame() override;
    TSampleToolBarFrame *CreateToolBar() override;
    void GetFixedCharts(std::vector<ClSample *> &out) override { out.clear(); }
    void OpenInitialCharts(std::vector<ClSample *> &out) override { out.clear(); }
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    TParentChartFrame *ShowSample(ClSample *data, int mode) override;
    void PrepareChart(TParentChartFrame *chart) override;
    void ShowGelImage(bool show) override;
    void RefreshAll() override;
    void CloseAllCharts() override;

    // The peaks of a chart's sample changed through a chart edit.
    std::function<void(ClSample *)> OnPeaksEdited;

private:
    ClMSISet *m_set;
    std::map<const ClSample *, ClMSIUnit *> m_shown;
};
