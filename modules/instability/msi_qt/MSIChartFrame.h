#pragma once
// The chart of one MSI unit: the sample's electropherogram with the reference
// sample's trace laid over it and the score histogram under it. The peaks
// shown and edited are the unit's own, picked in the bin windows.

#include "modules/tracecompare_qt/TraceCompareFrame.h"

#include <functional>

class ClFastLineSeries;
class ClMSIUnit;

class TMSIChartFrame : public TTraceCompareFrame {
public:
    explicit TMSIChartFrame(QWidget *parent);

    // The unit's sample becomes the chart's data and the unit its compare unit.
    void SetUnit(ClMSIUnit *unit);
    ClMSIUnit *GetUnit() const { return m_unit; }
    // Forgets the unit, keeping the sample shown.
    void DetachUnit();
    // Refills the overlay from the reference of the unit's group.
    void DrawReferenceOverlay();
    ClFastLineSeries *OverlaySeries() const { return m_overlay; }
    bool IsReferenceChart() const;

    void UpdateView() override;
    St_AllelePeakTable *GetPeakTable() const override;
    const std::vector<St_AllelePeak *> &GetDisplayPeaks() const override;
    // The unit's own peaks keep their edits in the unit.
    St_PeakEditLog PeakEditLog() const override;
    void ShowChannels(const char *flags, int count) override;
    void SetTableMode(int mode) override;
    bool CalcYRange(int &yMin, int &yMax) override;

protected:
    void TitleChanged() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyLayout(int mode);

    ClMSIUnit *m_unit = nullptr;
    ClFastLineSeries *m_overlay = nullptr;
    bool m_layingOut = false;
};
