#pragma once
// The ratio plot of one MS-MLPA unit and dye: every probe's ratio over its
// size between the threshold lines of the analysis type, with the slope
// note, and the adjustment of the dye's ratios by a curve fitted to the
// control probes ("Adjust by &Control Probes" / "&Reset").

#include "analysis/core/DataFit.h"
#include "modules/instability/msmlpa/MSMLPAPlot.h"

#include <QWidget>

#include <functional>
#include <vector>

class ClChart;
class ClChartSeries;
class ClPointSeries;
class ClLineSeries;
class ClMSMLPA_Unit;
class QAction;
class QLabel;
class QMenu;

class TMSMLPARatioPlotFrame : public QWidget {
public:
    explicit TMSMLPARatioPlotFrame(QWidget *parent = nullptr);
    ~TMSMLPARatioPlotFrame() override;

    // Takes the unit's points of the dye; after a fresh comparison the
    // adjustment by the control curve is tried once.
    void SetUnit(ClMSMLPA_Unit *unit, int dye);
    ClMSMLPA_Unit *GetUnit() const { return m_unit; }
    int GetDye() const { return m_dye; }
    // Fits the holder to the plot's control probes; true for a significant deviation.
    bool FitControlCurve(ClDataFiter &holder) const;
    void Draw();
    void ShowInfoPanel(bool show);
    // Colours the point yellow (the previous one gets its colour back); -1 none.
    void SelectPoint(int index);
    int GetSelectedPoint() const { return m_selected; }
    // "Adjust by &Control Probes" (forced) and "&Reset".
    void AdjustByControlProbes();
    void ResetAdjustment();
    // Shows the popup's one command of the plot's mode, enabled as the unit allows.
    void PreparePopup();
    // The chart title: red and bold for the shown unit, blue otherwise.
    void SetTitle(const QString &title);
    const QString &GetTitle() const { return m_title; }
    void MarkTitle(bool current);
    bool IsTitleMarked() const { return m_titleCurrent; }

    const std::vector<St_MSMLPA_PlotPoint> &Points() const { return m_points; }
    float Upper() const { return m_upper; }
    float Lower() const { return m_lower; }
    bool IsPlainMode() const { return m_plain; }
    QColor PointColour(int index) const;
    // The texts drawn over the plot: the slope note and the adjustment line.
    std::vector<QString> NoteTexts() const;
    QMenu *PopupMenu() const { return m_popup; }
    QAction *AdjustAction() const { return m_adjust; }
    QAction *ResetAction() const { return m_reset; }

    ClChart *Chart;
    bool ShowSlopeNote = true;
    // False: SetUnit only shows the unit's ratios and tries no adjustment (printing).
    bool AllowAdjustment = true;

    std::function<void(int index, ClMSMLPA_Unit *unit)> OnPointClick;
    std::function<void()> OnChanged;
    std::function<void(ClMSMLPA_Unit *unit)> OnRatiosAdjusted;
    std::function<void(TMSMLPARatioPlotFrame *plot)> OnDblClick;

private:
    void TryAdjustment();
    void AfterCommand();
    void PaintNotes(QPainter &painter);

    ClMSMLPA_Unit *m_unit = nullptr;
    int m_dye = 0;
    std::vector<St_MSMLPA_PlotPoint> m_points;
    std::vector<int> m_seriesIndex; // point -> index in its series
    float m_upper = 0, m_lower = 0;
    ClDataFiter m_holder;
    bool m_plain = true;
    bool m_deviation = false;
    bool m_autoAdjust = true;
    int m_selected = -1;
    ClPointSeries *m_normal;
    ClPointSeries *m_abnormal;
    ClLineSeries *m_upperLine;
    ClLineSeries *m_lowerLine;
    QLabel *m_info;
    QMenu *m_popup;
    QAction *m_adjust;
    QAction *m_reset;
    QString m_title;
    bool m_titleCurrent = false;
};
