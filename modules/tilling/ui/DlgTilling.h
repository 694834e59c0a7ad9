#pragma once
// "Tilling Analysis": the units on the left, the gel of their TILLING traces
// above the chart frame in the middle, the report on the right.

#include <QDialog>

#include <memory>

class ClChartController;
class ClProject;
class ClTilling;
class ClTillingUnit;
class QTreeWidget;
class QSplitter;
class QToolBar;
class QAction;
class TQcPlotWidget;
class TTillingChartFrame;
class TTillingReportFrame;
class TTillingToolBarFrame;

class TDlgTilling : public QDialog {
public:
    TDlgTilling(ClTilling &model, ClProject &project, QWidget *parent = nullptr);
    ~TDlgTilling() override;

    void FillSampleList();
    void SelectUnit(ClTillingUnit *unit);
    ClTillingUnit *GetCurrentUnit() const { return m_current; }
    void ShowGelImage(bool show);
    void BuildGelImage();
    // Asks for the options and runs the analysis again; peak edits are lost.
    void tbSettingsClick();
    void RefreshAll();

    QToolBar *ToolBar1;
    TTillingToolBarFrame *ToolBarFrame;
    QAction *tbSettings;
    QAction *btnGelImage;
    QTreeWidget *lvSamples;
    TQcPlotWidget *GelImage;
    TTillingChartFrame *ChartFrame;
    TTillingReportFrame *ReportFrame;
    QSplitter *Splitter1;
    QSplitter *Splitter2;
    QSplitter *Splitter3;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void KeepGelRatio();
    // The chart frame follows the toolbar's dyes and axis ranges.
    void FollowToolBar();

    std::unique_ptr<ClChartController> m_controller;
    ClTilling &m_model;
    ClProject &m_project;
    ClTillingUnit *m_current = nullptr;
};
