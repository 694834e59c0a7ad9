#pragma once
// The raw-data dialogs: "Data Intensity Correction", "Pull-up Correction "
// and the "All Color Browser".

#include "editors/rawdata/RawDataDialogs.h"
#include "views/ui/SampleChartWidget.h"

#include <QDialog>

#include <memory>
#include <vector>

class ClChartController;
class ClSample;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QToolButton;
class QWidget;

class TRawDataCorrectDlg : public QDialog {
public:
    explicit TRawDataCorrectDlg(int dyeCount);
    void done(int result) override;

    QCheckBox *chkDoCorrection;
    QLabel *lbDye[RawDialogDyes];
    QLineEdit *edDye[RawDialogDyes];
};

// The correction switch and five coefficients; true on OK (Cancel leaves them).
bool ShowIntensityCorrection(bool &doCorrection, float *coefficients, int dyeCount);

class TDlg_RevPullUp : public QDialog {
public:
    TDlg_RevPullUp(bool fullMatrix, const ClMatrix<float> &matrix, int dye);
    void done(int result) override;
    void GetValues(int &dye, ClMatrix<float> &matrix, bool &fullMatrix);
    // Loads a matrix file into the grid, with the dialog's messages.
    void LoadFile(const std::string &path);

    QRadioButton *rbSingle;
    QRadioButton *rbMatrix;
    QWidget *pnlMulti;
    QWidget *pnlSingle;
    QLineEdit *edCoef[RawDialogDyes][RawDialogDyes];
    QLineEdit *edSingle[RawDialogDyes];
    QComboBox *cbSelDye;

private:
    void ApplyMode();
    void StoreEdits();
    ClPullUpEdits m_edits;
};

bool ShowPullUpCorrectionDialog(int &dye, ClMatrix<float> &matrix, bool &fullMatrix);

class TDlgAllColorBrowse : public QDialog {
public:
    TDlgAllColorBrowse();
    ~TDlgAllColorBrowse() override;

    bool SetSamples(int stage, const std::vector<ClSample *> &samples, ClSample *start);
    // source: 0 none, 1 the scroll bar, 2 the list.
    void ShowSample(ClSample *sample, int source);
    void LayoutCharts();
    int ChartCount() const { return int(m_charts.size()); }
    const St_StageChart &Chart(int i) const { return m_charts[size_t(i)]; }
    ClChartController *Controller() const { return m_controller.get(); }
    ClSample *CurrentSample() const { return m_current; }

    QToolButton *spbPrint;
    QToolButton *spbShowBins;
    QToolButton *spbMouseCross;
    QToolButton *spbScaleMarker;
    QComboBox *cbSamples;
    QScrollBar *ScrollBar1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void LoadCharts();
    void ScrollBarChange();
    void ShowBinsChanged();
    void Print();

    int m_stage = 0;
    std::vector<ClSample *> m_samples;
    std::vector<St_StageChart> m_charts;
    std::unique_ptr<ClChartController> m_controller;
    ClSample *m_current = nullptr;
    QWidget *pnlCharts;
    bool m_browsing = false;
};

void ShowAllColorBrowser(int stage, const std::vector<ClSample *> &samples, ClSample *start);

// Puts the pull-up dialog and the all-colour browser behind the stage
// toolbar's buttons (the program calls it once at start).
void InstallRawDataDialogs();
