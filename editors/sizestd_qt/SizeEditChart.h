#pragma once
// The size-standard editor: over the overlay frame's sample chart (raw trace
// of one sample with the matched peaks and the score) a size chart with the
// synthetic trace of the standard and a marker per size; under it a bar with
// the standard's name and the size table. The logic is ClSizeStdEditor.

#include "editors/sizestd/SizeStdEditor.h"
#include "views/overlay_qt/SampleOverlayChartFrame.h"

class ClChart;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class TListEditFrame;

class TSizeEditChartFrame : public TSampleOverlayChartFrame {
public:
    explicit TSizeEditChartFrame(QWidget *parent = nullptr);
    ~TSizeEditChartFrame() override;

    ClSizeStdEditor &Editor() { return m_editor; }
    // The tool bar the manager docks into its own.
    QWidget *ToolBarWidget() const;
    void SetTraceModeButtonVisible(bool visible);
    // Shows what the editor holds: dye count, sample, standard, traces, table.
    void Sync();

    int AddSample(ClSample *sample, bool redraw) override;
    int RemoveSample(ClSample *sample, bool redraw) override;
    void RebuildSeries() override;

    // The commands of the menus.
    void tbMatchClick();
    void miEditSizeClick();
    void miInsertSizeClick();
    void miSampleInsertSizeClick();
    void miDeleteSizeClick();
    void miSetValuetoColumnClick();
    // mode 0: markers and table row; 1: markers only; 2: table row only.
    void SelectSize(int index, int mode);

    ClChart *ChartSize = nullptr;
    ClFastLineSeries *sizeSeries = nullptr;
    ClPointSeries *seriesSelSize = nullptr;
    ClBarSeries *seriesSizeBar = nullptr;
    ClPointSeries *srsPeaks = nullptr;
    QLabel *lbScore = nullptr;
    QLabel *pnlSizeName = nullptr;
    TListEditFrame *lvSizeTable = nullptr;
    QToolButton *tbMatch = nullptr;
    QMenu *pmnEditSize = nullptr;
    QMenu *pmnSample = nullptr;
    QAction *miEditSize = nullptr;
    QAction *miDeleteSize = nullptr;
    QAction *miSetValuetoColumn = nullptr;

protected:
    void ChartMouseDown(St_ChartMouseEvent &event) override;
    void ChartMouseMove(St_ChartMouseEvent &event) override;
    void ChartMouseUp(St_ChartMouseEvent &event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowSizeProfile();
    void ShowSelectedSizes();
    void ShowMatches();
    void FillSizeTable();
    void SetSizeChartY();
    void ChartSizeClick(const St_ChartMouseEvent &event);
    void ChartClick(const St_ChartMouseEvent &event);
    void PopupEditSize(const QPoint &global);
    void AfterEdit(bool edited);

    ClSizeStdEditor m_editor;
    ClSizeStandard *m_shownStandard = nullptr;
    int m_shownGeneration = -1;
    bool m_sizeChartPopup = false;
    bool m_editSizeArmed = false;
    bool m_samplePopupArmed = false;
    int m_sizePressX = 0;
    bool m_syncing = false;
};
