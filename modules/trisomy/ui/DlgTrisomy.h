#pragma once
// "Trisomy Analysis": the sample list over the marker-statistics plot on the
// left, the sample view with the trisomy report on the right, a toolbar for
// the settings, the printout and the bin ranges.

#include "modules/trisomy/model/Trisomy.h"

#include <QDialog>

#include <vector>

class ClLocus;
class ClProject;
class ClSample;
class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QWidget;
struct St_AllelePeak;
class TTrisomyMarkerStatChartFrame;
class TTrisomyReportFrame;
class TTrisomyViewFrame;

class TDlgTrisomyAnalysis : public QDialog {
public:
    TDlgTrisomyAnalysis(QWidget *owner, ClProject &project);
    ~TDlgTrisomyAnalysis() override;

    bool EditSettings();
    void Initialize();
    void RunAnalysis();
    void RefreshViews();
    void UpdateCaption();
    void FillSampleList();
    void SelectMarker(ClLocus *locus);
    void SelectUnitItem(ClTrisomyUnit *unit);
    // A row of the sample list became current.
    void lvSamplesSelectItem(ClTrisomyUnit *unit);
    void OnPeaksChanged(St_AllelePeak **peaks, int count);
    void OnStatPointClicked(int unitIndex);
    void OnMarkerStatChanged(St_TrisomyMarkerStat *stat);
    void OnSampleQuery(ClSample *sample, int change);
    void tbSettingsClick();
    void tbPrintClick();
    void btnShowBinsClick();
    // Alt with an arrow key, without Shift, moves the report's cell; true when taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    ClTrisomy &GetTrisomy() { return m_trisomy; }
    ClTrisomyUnit *GetCurrentUnit() const { return m_currentUnit; }
    ClLocus *GetCurrentMarker() const { return m_currentMarker; }
    St_TrisomyMarkerStat *GetCurrentStat() const { return m_currentStat; }
    TTrisomyViewFrame *View() const { return m_view; }
    TTrisomyReportFrame *Report() const { return m_report; }

    QToolBar *ToolBar1;
    QAction *tbSettings, *tbPrint, *btnShowBins;
    QWidget *pnlToolBar;
    QTreeWidget *lvSamples;
    TTrisomyMarkerStatChartFrame *TrisomyMarkerStatChart;
    QWidget *pnlSample;
    QSplitter *Splitter1, *Splitter2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The widths of the sample list and the report from the layout memory.
    void ApplyLayout();

    ClTrisomy m_trisomy;
    ClProject &m_project;
    std::vector<ClSample *> m_samples;
    TTrisomyViewFrame *m_view = nullptr;
    TTrisomyReportFrame *m_report = nullptr;
    ClTrisomyUnit *m_currentUnit = nullptr;
    ClLocus *m_currentMarker = nullptr;
    St_TrisomyMarkerStat *m_currentStat = nullptr;
    bool m_laidOut = false;
};
