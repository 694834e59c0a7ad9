#pragma once
// "Quantitative Analysis": the sample list, the chart of the selected sample
// in the current dye and the report of its peaks' quantities, with the dye
// menu, the peak-series filter, refresh and the text report; on closing it
// offers to undo every peak change.

#include "modules/trisomy/forms/QuantitativeSession.h"
#include "reports/allele/GridColumnResize.h"

#include <QDialog>

#include <memory>
#include <vector>

class ClSample;
class ClSampleArray;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;
class TQuantitativeViewerFrame;

class TDlgQuantitativeSettings : public QDialog {
public:
    TDlgQuantitativeSettings(QWidget *owner, St_QuantitativeOption *option);
    void done(int result) override;
    void rgAnalysisMethodClick();
    // The fields into the option; after OK.
    void GetOption(St_QuantitativeOption *option) const;

    QLineEdit *edPeakNumber, *edPeakSpace, *edPeakBoundary;
    QCheckBox *rbDoNormalize, *cbIndividual, *cbComplex;
    QRadioButton *rbCurtain, *rbDeconvolute;
    QWidget *pnlCurtain, *pnlDeconvolute;
    QPushButton *btOk, *Button1;

private:
    St_QuantitativeSettingsTexts Texts() const;
    St_QuantitativeOption *m_option;
};

// Runs the dialog on the option; true on OK (the option then holds the fields).
bool EditQuantitativeOption(St_QuantitativeOption *option, QWidget *owner = nullptr);

class TDlgQuantitativeAnalysis : public QDialog {
public:
    TDlgQuantitativeAnalysis(QWidget *owner, ClSampleArray *samples);
    ~TDlgQuantitativeAnalysis() override;

    bool IsDataChanged();
    void FillSampleList();
    void SelectSample(ClSample *sample);
    void ShowSelectedSamples();
    void SelectDye(int dye);
    void FillReport();
    void SelectReportCell(ClSample *sample, St_AllelePeak *peak);
    void grdReportClick(int row, int col);
    void tbFilterPeakClick();
    void tbRefreshClick() { Reanalyze(); }
    void ToolButton1Click();
    void Reanalyze();
    void done(int result) override;

    ClQuantitativeSession &Session() { return *m_session; }
    TQuantitativeViewerFrame *Viewer() const { return m_viewer; }
    int SelectedSample() const { return m_selected; }

    QToolBar *ToolBar1;
    QToolButton *tbShowDye;
    QMenu *popShowColor;
    std::vector<QAction *> DyeItems;
    QAction *tbFilterPeak, *ToolButton1, *tbRefresh;
    QTreeWidget *lvSamples;
    QWidget *pnlChart;
    QTableWidget *grdReport;
    QSplitter *Splitter1, *Splitter2;

    // The file of "Save Report"; empty cancels. Replaceable by tests.
    std::function<std::string()> AskReportFile;

protected:
    // grdReport's column resizing by its cells' edges.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildDyeMenu(int count);

    std::unique_ptr<ClQuantitativeSession> m_session;
    ClSampleArray *m_samples;
    TQuantitativeViewerFrame *m_viewer = nullptr;
    int m_selected = -1;
    bool m_locating = false;
    ClGridColumnResize m_columnResize;
};
