#pragma once
// What the chart frames need of a drawn chart: the axes, the plot rectangle,
// one line series per channel, the cross-hair overlay and a repaint. The Qt
// frames implement it over the chart layer; ClMemoryChartSurface keeps the
// state in memory for headless use.

#include "analysis/core/ColorArithmetic.h"

#include <string>
#include <vector>

enum class En_ChartAxis { Left, Top, Bottom };

struct St_SurfaceRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

class IChartSurface {
public:
    virtual ~IChartSurface() = default;

    virtual void GetAxisRange(En_ChartAxis axis, double &min, double &max) const = 0;
    virtual void SetAxisRange(En_ChartAxis axis, double min, double max) = 0;
    virtual St_SurfaceRect GetPlotRect() const = 0;
    // An inverted axis grows downwards (left) or leftwards (top, bottom).
    virtual void SetAxisInverted(En_ChartAxis axis, bool inverted) {}

    // Channel series on the given horizontal axis; point k is (k x xStep, y[k]).
    virtual void CreateSeries(int count, En_ChartAxis horizontal) = 0;
    virtual void LoadSeries(int series, const float *y, int count, double xStep) = 0;
    virtual void ClearSeriesPoints(int series) = 0;
    virtual void SetSeriesActive(int series, bool active) = 0;
    virtual void SetSeriesColor(int series, TColorValue colour) = 0;

    // Gantt marks (scan ranges at a height) of a mark series; the sample
    // charts show saturated peaks with them. Surfaces without marks ignore them.
    struct St_Mark {
        double From = 0;
        double To = 0;
        double Y = 0;
        TColorValue Colour = 0;
    };
    enum En_MarkSeries { MarkSaturate, MarkCut, MarkPeakTop, MarkSeriesCount };
    virtual void SetMarks(En_MarkSeries series, const std::vector<St_Mark> &marks) {}

    // Dotted cross-hair lines at the pixel (a negative coordinate draws no
    // line for it) and a text beside the pointer; an empty text draws none.
    virtual void SetCrossHair(int x, int y, const std::string &text) = 0;
    virtual void Repaint() = 0;
};

class ClMemoryChartSurface : public IChartSurface {
public:
    struct St_Series {
        std::vector<float> Y;
        double XStep = 1;
        bool Active = false;
        TColorValue Colour = 0;
    };

    void GetAxisRange(En_ChartAxis axis, double &min, double &max) const override;
    void SetAxisRange(En_ChartAxis axis, double min, double max) override;
    St_SurfaceRect GetPlotRect() const override { return Plot; }
    void CreateSeries(int count, En_ChartAxis horizontal) override;
    void LoadSeries(int series, const float *y, int count, double xStep) override;
    void ClearSeriesPoints(int series) override;
    void SetSeriesActive(int series, bool active) override;
    void SetSeriesColor(int series, TColorValue colour) override;
    void SetCrossHair(int x, int y, const std::string &text) override;
    void Repaint() override { ++RepaintCount; }
    void SetMarks(En_MarkSeries series, const std::vector<St_Mark> &marks) override { Marks[series] = marks; }

    St_SurfaceRect Plot{0, 0, 1000, 300};
    double Axes[3][2] = {{0, 100}, {0, 100}, {0, 100}};
    std::vector<St_Series> Series;
    int CrossX = -1;
    int CrossY = -1;
    std::string CrossText;
    std::vector<St_Mark> Marks[MarkSeriesCount];
    int RepaintCount = 0;
};
