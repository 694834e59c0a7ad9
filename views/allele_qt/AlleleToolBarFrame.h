#pragma once
// The toolbar of the allele viewer: the size toolbar with the chart/table
// switch, the allele recall in five scopes, the marker filter that drives the
// allele report and "Auto Fit Y By Alleles".

#include "views/allele_qt/SizeToolBarFrame.h"

class ClLocus;
class ClPanel;
class QComboBox;
class QLabel;
class QToolButton;

class TAlleleToolBarFrame : public TSizeToolBarFrame {
public:
    TAlleleToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                        ClChartController *controller);

    void RefreshFromData() override;
    void UpdateMarkerList() override;
    void DyeMenuItemClick(QAction *item) override;

    // 0 current, 1 opened, 3 the marker, 4 the dyes, else all samples.
    void SetRecallMode(int mode);
    int GetRecallMode() const { return m_recallMode; }
    // One recall command (the mode of the command).
    void RecallClick(int mode);
    void FillMarkerCombo(ClPanel *panel, const std::string &name);
    void SelectMarker(ClLocus *locus);
    ClLocus *GetSelectedLocus() const;
    void SelectMarkerItem(ClLocus *locus, bool fireChange);
    void MarkerChange();
    void ShowChartTableClick();
    void AutoYByAlleleClick();
    // "Set Axis Ranges" with the two auto fits of the allele view.
    void AlleleSetAxisClick();

    QComboBox *MarkerCombo() const { return m_marker; }
    QToolButton *CallAlleleButton() const { return m_callAllele; }
    // The tool bar's actions of the form's parts: a widget added to the tool
    // bar is shown or hidden through its action.
    QAction *SavePeakTableItem() const { return m_savePeakTable; }
    QAction *CallAlleleItem() const { return m_callAlleleItem; }
    // The separators before and after the recall button.
    QAction *SeparatorBeforeCall() const { return m_beforeCall; }
    QAction *SeparatorAfterCall() const { return m_afterCall; }
    // The panel of the marker box and its label.
    QAction *MarkerPanelItem() const { return m_markerPanel; }
    QLabel *MarkerLabel() const { return m_markerLabel; }
    QAction *RecallItem(int mode) const { return m_recallItems[mode]; }
    QAction *AutoYByAlleleItem() const { return m_autoYByAllele; }

private:
    void UpdateReportDyes();

    QToolButton *m_callAllele;
    QAction *m_savePeakTable;
    QAction *m_beforeCall;
    QAction *m_callAlleleItem;
    QAction *m_afterCall;
    QAction *m_markerPanel;
    QLabel *m_markerLabel;
    QAction *m_recallItems[5] = {};
    QComboBox *m_marker;
    QAction *m_autoYByAllele = nullptr;
    int m_recallMode = 2;
};
