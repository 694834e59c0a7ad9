#pragma once
// The trace-compare report beside the stage-2 viewer (and in the MLPA
// window): the report grid over ClTraceCompareReport, its settings dialog by
// compare type, and opening a cell's sample, peak or site in the viewer.

#include "modules/tracecompare/report/TraceCompareReportForms.h"
#include "reports/ui/ReportFrame.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TAlleleViewerFrame;

struct St_TraceCompareReportCore {
    ClTraceCompareReport Report;
};

class TTraceCompareReportFrame : private St_TraceCompareReportCore, public TReportFrame {
public:
    explicit TTraceCompareReportFrame(QWidget *parent = nullptr);

    ClTraceCompareReport &GetReport() { return Report; }
    // The project's trace-compare set; the MLPA window then points the report at its own set.
    void AttachProject(ClProject &project, IStageView *view) override;
    void SetCompareSet(ClTraceCompareSet *set) { Report.SetCompareSet(set); }
    // The viewer that opens the cells (null: none).
    void SetViewer(TAlleleViewerFrame *viewer) { m_viewer = viewer; }
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int direction) override;
    int EditSettings() override;

    // Called with the peak of an opened cell.
    std::function<void(St_AllelePeak *)> OnPeakSelected;

protected:
    void CellDoubleClicked() override;
    void MoveCell(int direction) override { MoveCurrentCell(direction); }

private:
    // The viewer shows the cell's sample, then its peak or site, or zooms to its marker.
    void OpenInViewer(St_ReportCursor cursor);
    TAlleleViewerFrame *m_viewer = nullptr;
};

class TPoissonCompareReportDlg : public QDialog {
public:
    explicit TPoissonCompareReportDlg(QWidget *parent = nullptr);
    void Fill(const St_PoissonReportForm &form);
    St_PoissonReportForm FormOfControls() const;
    void done(int result) override;

    QGroupBox *gbClassification;
    QLineEdit *edMinEqual;
    QLineEdit *edMaxEqual;
    QCheckBox *chkShowLack;
    QCheckBox *chkShowEqual;
    QCheckBox *chkShowAdditional;
    QCheckBox *chkShowClassification;
    QCheckBox *chkShowCompareValue;
    QCheckBox *chkWinthinPanel;
};

class TMLPACompareReportDlg : public QDialog {
public:
    explicit TMLPACompareReportDlg(QWidget *parent = nullptr);
    void Fill(const St_MLPAReportForm &form);
    St_MLPAReportForm FormOfControls() const;

    QCheckBox *chkShowLack;
    QCheckBox *chkShowEqual;
    QCheckBox *chkShowAdditional;
    QCheckBox *chkShowClassification;
    QCheckBox *chkShowCompareValue;
    QGroupBox *rdgCompareValue;
    QRadioButton *rdoValue[4];
    QCheckBox *chkRatioPercent;
    QCheckBox *chkWinthinPanel;
    QCheckBox *chkVertical;

private:
    St_MLPAReportForm m_form;
};

// Modal; true when OK was pressed (the values are then copied back).
bool EditPoissonCompareReportSettings(QWidget *parent, St_TCReportSettings &settings,
                                      St_TraceCompareOption &options);
bool EditMLPACompareReportSettings(QWidget *parent, St_TCReportSettings &settings,
                                   const St_TraceCompareOption &options);
