#pragma once
// The current sample's calibration on the calibration review: the expected
// sizes of its standard (ChartSize) above the standard-dye trace with its
// peaks and size labels (Chart), the chart's popup menu, the other-dye menu,
// the size editor and the manual calibration dialog. The editing state lives
// in ClCalibrationTrace (editors/calibtrace); this frame shows it and hands it
// the mouse, the keys and the menus. The trace chart takes Delete ("Delete
// Peak") and F5 ("Update Calibration") itself while it has the focus.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ClCalibrationTrace;
struct St_TracePlot;
class QAction;
class QPainter;
class ClChart;
class ClSample;
class ClSampleArray;
class QLabel;
class QMenu;
class QSplitter;
class TdlgManualCalibration;

class TCalibrationTraceFrame : public QWidget {
public:
    // The samples are the project's list (not owned); the other-dye menu has
    // one item per dye of the list except its standard dye.
    explicit TCalibrationTraceFrame(ClSampleArray *samples, QWidget *parent = nullptr);
    ~TCalibrationTraceFrame() override;

    // Makes the sample current and shows it (null: nothing changes).
    void ShowSample(ClSample *sample);
    ClSample *CurrentSample() const;

    // "Chart Synchronize": the size chart follows the trace chart's scans and
    // back. Turning it on synchronises at once.
    void SetSynchronize(bool on);
    bool IsSynchronized() const;
    // "Preprocess Raw Data": the trace processed with the project's options
    // (on) or the raw trace (off); the visible scan range is kept.
    void SetPreprocessed(bool on);
    bool IsPreprocessed() const;
    // "Auto Fit Y by Max Data" (on) or "Auto Fit Y by Matched Peaks" (off,
    // the default); fits the trace's Y axis at once.
    void SetFitYByMaxData(bool on);
    bool IsFitYByMaxData() const;
    // "Manual Calibration": after the rights check, the manual calibration
    // dialog over the current sample's peaks, shown modally.
    void ShowManualCalibration();
    // "Show Other Color": the menu of the other dyes ("Show All", "Hide All"),
    // and the button's own click, which shows the next dye alone.
    QMenu *OtherDyeMenu() const;
    void ShowNextOtherDye();
    // "Update Calibration" on the current sample (also F5 and the review's
    // "Unmark Failed").
    void UpdateCalibration();
    // Redraws both charts (after the review changed the sample's status).
    void RepaintCharts();

    // Called after this frame changed a sample's matched points or what is
    // derived from them (score, sized and allele data, status).
    std::function<void(ClSample *)> OnSampleChanged;

    ClCalibrationTrace &Logic() { return *m_logic; }
    ClChart *TraceChart() const { return m_chart; }
    ClChart *SizeChart() const { return m_chartSize; }
    QMenu *ChartMenu() const { return m_popupMenu1; }
    TdlgManualCalibration *ManualCalibrationDialog() const { return m_manual; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct St_Series;

    void BuildTraceChart();
    void BuildSizeChart();
    void BuildMenus();
    St_TracePlot PlotOfTrace() const;
    void ReadTraceAxes();
    // Puts the logic's view into the two charts.
    void SyncCharts();
    void DrawTraceOverlay(QPainter &painter);

    std::unique_ptr<ClCalibrationTrace> m_logic;
    std::unique_ptr<St_Series> m_series;
    QSplitter *m_splitter = nullptr;
    ClChart *m_chartSize = nullptr;
    ClChart *m_chart = nullptr;
    QLabel *m_lbXY = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QMenu *m_popShowColor = nullptr;
    QAction *m_deletePeak = nullptr;
    QAction *m_addPeak = nullptr;
    QAction *m_fixSize = nullptr;
    std::vector<QAction *> m_dyeActions;
    TdlgManualCalibration *m_manual = nullptr;
};
