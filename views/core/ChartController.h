/*
 * Links chart frames so that an action in one can reach the rest of its group. A scrolled frame
 * calls SyncXRange, a moving pointer leads to MirrorCrossHair and a press to SetActiveChart, while
 * the range, flags and switches held here are the group's shared state. A frame finds its group
 * through the pointer given to its SetController.
 */
#pragma once
// A group of chart frames that move together: one shared X range, one set of
// channel flags, one auto-Y switch and one active chart. The frames are not
// owned; their view removes a frame before it frees it.

#include "views/core/DyeTables.h"
#include "views/core/ParentChartFrame.h"

#include <functional>
#include <vector>

using TXRangeChangedProc = std::function<void(float xMin, float xMax)>;

struct TChartObject {
    TParentChartFrame *Chart = nullptr;
};

class ClChartController {
public:
    ClChartController();
    virtual ~ClChartController();
    // Frames hold a raw pointer back to their controller, so a copy would list frames that still
    // report to the original.
    ClChartController(const ClChartController &) = delete;
    ClChartController &operator=(const ClChartController &) = delete;

    virtual int AddChart(TParentChartFrame *chart);
    virtual bool SyncChart(TParentChartFrame *chart);
    virtual int RefreshAll();

    int RemoveChart(TParentChartFrame *chart);
    int GetCharts(std::vector<TParentChartFrame *> &out) const;
    int GetChartCount() const { return m_chartCount; }
    bool SetActiveChart(TParentChartFrame *chart);
    bool SetActiveChartByData(const ClSample *sample);
    TParentChartFrame *GetActiveChart() const;

    void ZoomIn();
    void ZoomOut();

    int SetChannelVisibility(const char *flags, int count);
    void GetChannelVisibility(char *out, int count) const;
    std::vector<int> GetVisibleChannels(int count) const;

    void SyncXRange(TParentChartFrame *chart);
    void GetXRange(float &min, float &max) const;
    void SetXRange(float min, float max, TParentChartFrame *except);
    bool GetYRange(int index, float &min, float &max) const;
    void SetAxisRanges(float xMin, float xMax, float yMin, float yMax);
    void SetAutoY(bool on);
    bool GetAutoY() const { return m_autoY; }
    void UndoZoomAll(TParentChartFrame *except);
    void MirrorCrossHair(TParentChartFrame *from, St_ChartPoint p);
    void SetXRangeCallback(TXRangeChangedProc proc);

private:
    int IndexOf(const TParentChartFrame *chart) const;

    // GetChartCount answers from this counter and not from the size of m_charts, so code that
    // changes the list must update both.
    int m_chartCount = 0;
    std::vector<TChartObject> m_charts;
    int m_activeIndex = -1;
    bool m_autoY = true;
    float m_xMin = -1;
    float m_xMax = -1;
    float m_yMin = 0;
    float m_yMax = 0;
    // Has no initialiser here, so it must be filled before it is read; valid indexes are 0 to
    // MaxViewChannels - 1.
    char m_channels[MaxViewChannels];
    TXRangeChangedProc m_callback;
};
