#pragma once
// "Calibration Charts": the review of the samples' size calibrations. A score
// list with the sizes at the standard's disabled fragments and their
// statistics, the current sample's trace for editing, and a grid of small
// calibration charts, one per sample.

#include "editors/calibration/CalibrationReview.h"

#include <QDialog>

#include <vector>

class ClSample;
class ClSampleArray;
class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCalibrationChart;
class TCalibrationTraceFrame;

class TCalibrationDlg : public QDialog {
public:
    TCalibrationDlg(QWidget *owner, ClSampleArray *samples);
    ~TCalibrationDlg() override;

    // Empties the changed samples and fills the list, the statistics and the
    // charts; the best-scored sample becomes current. Called once before exec.
    void ShowCharts();
    // Every sample whose calibration or status the dialog changed, each once.
    const std::vector<ClSample *> &ChangedSamples() const { return m_review.Changed().Samples(); }
    void MarkSampleChanged(ClSample *sample);

    const ClCalibrationReview &Review() const { return m_review; }
    const std::vector<TCalibrationChart *> &Charts() const { return m_charts; }
    TCalibrationChart *ChartOf(const ClSample *sample) const;
    ClSample *CurrentSample() const { return m_review.Current(); }

    void ShowSample(ClSample *sample);
    void SelectRow(int row);
    void LayoutCharts();
    void SortScoreList(int column);
    void ChartFrameDblClick(TCalibrationChart &chart);
    void MarkAsFailedClick();
    void UnmarkFailedClick();
    void SettingClick();
    void HelpClick(int index);
    void ListAllActionsClick();

    QToolBar *ToolBar1;
    QAction *tbSetting;
    QAction *btSynchronize;
    QAction *btnPreprocessed;
    QToolButton *btnIsAutoY;
    QAction *btnManualCali;
    QToolButton *tbOtherColors;
    QPushButton *btnHelp;
    QMenu *PopActionHelp;
    QMenu *PopupMenu2;
    QAction *miMarkFailed;
    QAction *miUnmarkFailed;
    QMenu *PopupMenu3;
    QAction *miFitYMatched;
    QAction *miFitYMax;
    QWidget *pnlScoreTable;
    QTreeWidget *lvScore;
    QTableWidget *grdStatDisabledSize;
    QSplitter *Panel2;
    TCalibrationTraceFrame *Trace;
    QScrollArea *ScrollBox1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildToolBar();
    void FillScoreList();
    void FillRowItem(QTreeWidgetItem &item, const St_ScoreRow &row) const;
    void FillStatistics();
    void AddSampleChart(ClSample *sample);
    void RecolorRows();
    void ScrollChartsToRow(int row);
    void ScoreSelectionChanged();
    void ScoreContextMenu(const QPoint &position);
    void SplitPanel2();

    ClCalibrationReview m_review;
    std::vector<TCalibrationChart *> m_charts; // in sample-list order, children of the chart box
    QWidget *m_chartBox;
    int m_listWidth = 0;
    bool m_filling = false;
    bool m_scrollOnSelection = true;
};

// Creates the review of the samples, shows it and frees it; true when it
// changed any sample.
bool ShowCalibrationReview(QWidget *owner, ClSampleArray *samples);
// Puts the review behind the size toolbar's "Size Calibration".
void InstallCalibrationReview();
