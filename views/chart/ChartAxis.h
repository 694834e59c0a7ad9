#pragma once
// One of the four axes of a chart: its range (automatic from the series on it,
// or fixed), direction, labels, ticks, grid and title, and the mapping between
// axis values and pixels along the plot rectangle.

#include "views/chart/ChartTypes.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class ClChartModel;

class ClChartAxis {
public:
    ClChartAxis(ClChartModel &owner, En_AxisPosition position);
    ClChartAxis(const ClChartAxis &) = delete;
    ClChartAxis &operator=(const ClChartAxis &) = delete;

    En_AxisPosition GetPosition() const { return m_position; }
    bool IsHorizontal() const { return m_position == En_AxisPosition::Top || m_position == En_AxisPosition::Bottom; }

    // Range. An automatic axis takes the extent of the active series on it
    // (0..0 without points). Setting a range makes the axis fixed; ends given
    // the wrong way round are swapped.
    double GetMinimum() const;
    double GetMaximum() const;
    double GetSpan() const { return GetMaximum() - GetMinimum(); }
    void SetMinMax(double minimum, double maximum);
    void SetMinimum(double minimum);
    void SetMaximum(double maximum);
    bool IsAutomatic() const { return m_automatic; }
    void SetAutomatic(bool automatic);
    // Shifts a range by offset axis units. With checkLimits the range stays
    // inside the extent of the series on the axis (when it fits).
    void Scroll(double offset, bool checkLimits = false);

    // Inverted: the minimum at the right (horizontal) or the top (vertical).
    bool IsInverted() const { return m_inverted; }
    void SetInverted(bool inverted);

    // Hidden axes draw nothing and take no room, but still map values.
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);

    // Labels: shown or not, the room reserved for them (pixels across the axis:
    // width for left and right axes, height for top and bottom ones), the
    // smallest distance between two labels along the axis, and the step between
    // labels (0: chosen from the separation). Decimals -1: chosen from the step.
    bool AreLabelsVisible() const { return m_labelsVisible; }
    void SetLabelsVisible(bool visible);
    int GetLabelSize() const { return m_labelSize; }
    void SetLabelSize(int pixels);
    int GetLabelSeparation() const { return m_labelSeparation; }
    void SetLabelSeparation(int pixels);
    double GetIncrement() const { return m_increment; }
    void SetIncrement(double increment);
    int GetLabelDecimals() const { return m_labelDecimals; }
    void SetLabelDecimals(int decimals);
    int GetLabelFontPointSize() const { return m_labelFontPointSize; }
    void SetLabelFontPointSize(int points);
    // The text of a label value; unset, the decimals above decide.
    using LabelFormatter = std::function<QString(double)>;
    void SetLabelFormatter(LabelFormatter formatter);

    // Ticks outside the plot, minor ticks between labels, grid lines across it.
    int GetTickLength() const { return m_tickLength; }
    void SetTickLength(int pixels);
    int GetMinorTickLength() const { return m_minorTickLength; }
    void SetMinorTickLength(int pixels);
    int GetMinorTickCount() const { return m_minorTickCount; }
    void SetMinorTickCount(int count);
    bool IsGridVisible() const { return m_gridVisible; }
    void SetGridVisible(bool visible);
    QColor GetGridColor() const { return m_gridColor; }
    void SetGridColor(const QColor &color);

    // Title beside the labels; vertical axes draw it turned.
    const QString &GetTitle() const { return m_title; }
    void SetTitle(const QString &title);

    // The room the axis takes outside the plot rectangle, in pixels.
    int GetOuterSize() const;

    // Value to pixel along the axis (X for horizontal axes, Y for vertical
    // ones) and back, exact in both directions. A span of 0 maps every value to
    // the start of the axis and every pixel to the minimum.
    double ValueToPixel(double value) const;
    double PixelToValue(double pixel) const;
    // Rounded pixel of a value.
    int CalcPosValue(double value) const;
    // The first and last pixel of the axis along the plot rectangle, the
    // minimum's end first unless inverted.
    double GetStartPixel() const;
    double GetEndPixel() const;

    // The label values inside the range, from the step in effect.
    std::vector<double> GetLabelValues() const;
    double GetEffectiveIncrement() const;
    QString FormatLabel(double value) const;

private:
    friend class ClChartModel;
    void SetAutomaticRange(double minimum, double maximum);
    void Changed();

    ClChartModel &m_owner;
    En_AxisPosition m_position;
    mutable double m_minimum = 0;
    mutable double m_maximum = 0;
    bool m_automatic = true;
    bool m_inverted = false;
    bool m_visible = true;
    bool m_labelsVisible = true;
    int m_labelSize;
    int m_labelSeparation;
    double m_increment = 0;
    int m_labelDecimals = -1;
    int m_labelFontPointSize = 8;
    LabelFormatter m_labelFormatter;
    int m_tickLength = 4;
    int m_minorTickLength = 2;
    int m_minorTickCount = 0;
    bool m_gridVisible = true;
    QColor m_gridColor = QColor(192, 192, 192);
    QString m_title;
};
