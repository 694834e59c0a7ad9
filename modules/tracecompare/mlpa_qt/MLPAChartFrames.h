#pragma once
// The forms of the per-sample MLPA plots: the chart, the information memo
// under it and the popup menu around a plot of modules/tracecompare/mlpa.

#include "modules/tracecompare/mlpa/MLPAPlots.h"

#include <QWidget>

#include <functional>
#include <memory>

class ClChart;
class QAction;
class QLabel;
class QFrame;
class QMenu;
class QPlainTextEdit;

class TMLPABasicChartFrame : public QWidget {
public:
    ~TMLPABasicChartFrame() override;

    ClMLPABasicPlot &Plot() const { return *m_plot; }
    ClChart &Chart() const { return *m_chart; }
    QPlainTextEdit *Memo() const { return m_memo; }
    QWidget *InfoPanel() const { return m_info; }
    QLabel *TitleLabel() const { return m_title; }

    void SetCompareUnit(ClTraceCompareUnit *unit, int dye);
    ClTraceCompareUnit *GetCompareUnit() const { return m_plot->GetCompareUnit(); }
    // Refills the series, the memo and repaints.
    void UpdateChart();
    void ShowInfoPanel(bool visible);
    void SetTitle(const QString &title);
    // The title in red and bold for the current sample, else blue.
    void MarkTitle(bool current);

    // The popup menu, its items set for the plot's state.
    QMenu *PopupMenu();
    QAction *UseControlItem() const { return m_useControl; }
    QAction *UsePopulationItem() const { return m_usePopulation; }

    // A double-click on the chart.
    std::function<void(TMLPABasicChartFrame *frame)> OnDblClick;

protected:
    TMLPABasicChartFrame(QWidget *parent, const char *useControl, const char *usePopulation);
    void SetPlot(std::unique_ptr<ClMLPABasicPlot> plot);
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_title;
    ClChart *m_chart;
    QFrame *m_bevel;
    QWidget *m_info;
    QPlainTextEdit *m_memo;
    QMenu *m_menu;
    QAction *m_useControl;
    QAction *m_usePopulation;
    std::unique_ptr<ClMLPABasicPlot> m_plot;
};

class TMLPAHeightRatioChartFrame : public TMLPABasicChartFrame {
public:
    explicit TMLPAHeightRatioChartFrame(QWidget *parent = nullptr);
    ClMLPAHeightRatioPlot &RatioPlot() const { return static_cast<ClMLPAHeightRatioPlot &>(Plot()); }
};

class TMLPARegressionChartFrame : public TMLPABasicChartFrame {
public:
    explicit TMLPARegressionChartFrame(QWidget *parent = nullptr);
    ClMLPARegressionPlot &RegressionPlot() const { return static_cast<ClMLPARegressionPlot &>(Plot()); }
};
