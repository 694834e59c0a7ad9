#pragma once
// "Print Report": what the sample report prints, and how.

#include "reports/print/PrintOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TReportSetupDialog : public QDialog {
public:
    // printRun false: opened from the preview's options, "&OK" only.
    TReportSetupDialog(const St_SamplePrintOption &option, bool printRun, QWidget *parent = nullptr);

    St_ReportSetupState State;
    // 0 closed with Preview, 1 with Ok, 255 cancelled.
    int Action() const { return m_action; }

    QRadioButton *PrintType(int index) const { return m_printType[static_cast<size_t>(index)]; }
    QCheckBox *PeakTable() const { return m_peakTable; }
    QCheckBox *Dye(int index) const { return m_dyes[static_cast<size_t>(index)]; }
    QPushButton *PreviewButton() const { return m_preview; }
    QPushButton *PrintButton() const { return m_printButton; }
    QPushButton *AdvanceButton() const { return m_advance; }
    QGroupBox *AdvanceGroup() const { return m_advanceGroup; }

private:
    void ShowState();
    void ReadState();
    void Finish(int action);
    void ToggleAdvance();

    std::array<QRadioButton *, 2> m_printType{};
    std::array<QRadioButton *, 2> m_range{};
    QCheckBox *m_graph, *m_peakTable, *m_mixDye;
    std::array<QCheckBox *, PrintDyeCount> m_dyes{};
    QSpinBox *m_chartHeight;
    QCheckBox *m_useChartY, *m_comments, *m_commentsEachPage, *m_newPage, *m_dyeAndNum;
    QCheckBox *m_markers, *m_alleles, *m_abide, *m_scaleMarkers, *m_groupByDye;
    QGroupBox *m_advanceGroup;
    QPushButton *m_advance, *m_preview, *m_printButton;
    int m_action = 255;
    bool m_showing = false;
};

// True when closed with Preview or Ok; the record's settings and Action are
// then updated.
bool ShowReportSetupDialog(St_SamplePrintOption &option, bool printRun, QWidget *parent = nullptr);
