#pragma once
// The gel image of a stage view: one horizontal lane per enabled sample, scans
// from left to right, the shown dyes as brightness or mixed colour. The lane
// data and the picture are computed here; the Qt frame paints the picture over
// its chart after every paint and shows the lane hint.

#include "views/core/ParentChartFrame.h"

#include <cstdint>
#include <string>
#include <vector>

class ClSample;

// A picture of the plot rectangle, row by row, each pixel 0xFFRRGGBB.
struct St_GelPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

class TQcPlotFrame : public TParentChartFrame {
public:
    explicit TQcPlotFrame(IChartSurface &surface);

    double GetXValue(int scan) const override { return scan; }
    bool CalcYRange(int &, int &) override { return false; }
    void SetAxisRange(double xMin, double xMax, double yMin, double yMax) override;
    void ShowChannels(const char *flags, int count) override;
    void ReloadSeries() override { RepaintChart(); }
    // Forgets the lanes.
    void ClearData() override;

    void AddLane(ClSample *sample, const DynMatrix *matrix, int start, int end, const std::string &name);
    void UpdateImageExtent();

    // The picture for the surface's plot rectangle and axes, with the
    // controller's shown dyes and the grey-scale position (1 to 100).
    St_GelPicture RenderPicture(int grayScalePercent) const;

    // 0-based lane under an axis Y value, or -1.
    int LaneAtY(double y) const;
    // The hint of a lane: "  N. -  name   ".
    std::string LaneHint(int lane) const;

    int GetLaneCount() const { return int(m_samples.size()); }
    ClSample *GetLaneSample(int lane) const { return m_samples[lane]; }
    float IntensityMin() const { return m_intensityMin; }
    float IntensityMax() const { return m_intensityMax; }
    int MaxChannelCount() const { return m_maxChannels; }
    int MaxScanCount() const { return m_maxScans; }
    void SetXScale(float scale) { m_xScale = scale; }
    float GetXScale() const { return m_xScale; }
    void SetStartMarks(bool on) { m_startMarks = on; }
    int LastHintedLane = -1;

private:
    std::vector<ClSample *> m_samples;
    std::vector<const DynMatrix *> m_matrices;
    std::vector<std::string> m_names;
    std::vector<int> m_starts;
    std::vector<int> m_ends;
    int m_maxChannels = 0;
    int m_maxScans = 0;
    float m_intensityMin = 100;
    float m_intensityMax = 0;
    bool m_startMarks = true;
    float m_xScale = 1;
};

// Where the lane hint of a w x h panel goes for the pointer at (x, y) on a
// chart chartW x chartH pixels.
St_ChartPoint PlaceLaneHint(int x, int y, int w, int h, int chartW, int chartH);
