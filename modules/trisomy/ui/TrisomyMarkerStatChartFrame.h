#pragma once
// The marker-statistics plot of the trisomy window: every pair ratio of the
// current marker over the allele distance, the fit curve and the ratio
// limits; a click on a point selects its sample. Its settings dialog sets the
// plot's coordinate, raw or corrected ratios and the marker's coefficient.

#include <QDialog>
#include <QWidget>

#include <functional>

class ClChart;
class ClChartSeries;
class ClTrisomy;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
struct St_TrisomyMarkerStat;
struct St_TrisomyAnalysisSettings;

class TTrisomyMarkerStatSettingsDlg : public QDialog {
public:
    // The settings are the analysis's, which every statistic shares.
    TTrisomyMarkerStatSettingsDlg(QWidget *owner, St_TrisomyMarkerStat *stat, St_TrisomyAnalysisSettings *settings);
    void done(int result) override;

    QRadioButton *rbRatio, *rbAngle, *rbInitial, *rbAdjusted;
    QLabel *lblFitLine, *lblCoef;
    QLineEdit *edtCoef;
    QPushButton *btnOk, *btnCancel;

private:
    St_TrisomyMarkerStat *m_stat;
    St_TrisomyAnalysisSettings *m_settings;
};

// The dialog, replaceable by tests; true on OK.
using TTrisomyStatDialog = std::function<bool(QWidget *, St_TrisomyMarkerStat *, St_TrisomyAnalysisSettings *)>;
TTrisomyStatDialog &TrisomyStatDialog();

class TTrisomyMarkerStatChartFrame : public QWidget {
public:
    explicit TTrisomyMarkerStatChartFrame(QWidget *parent);

    // The analysis whose settings the dialog edits.
    void SetTrisomy(ClTrisomy *trisomy) { m_trisomy = trisomy; }
    void SetMarkerStat(St_TrisomyMarkerStat *stat);
    St_TrisomyMarkerStat *GetMarkerStat() const { return m_stat; }
    void SelectSample(int unitIndex);
    int GetSelectedUnit() const { return m_selectedUnit; }
    void DrawStat();
    // A click on point index of the series.
    void Chart1ClickSeries(ClChartSeries *series, int index);
    void tbSettingsClick();

    ClChart *Chart1;
    ClChartSeries *serFitLine, *serPoints, *serSelPoint, *serLowerRatio, *serUpperRatio;
    QToolBar *ToolBar1;
    QAction *tbSettings;

    std::function<void(int)> OnSampleSelected;
    std::function<void(St_TrisomyMarkerStat *)> OnStatChanged;

private:
    ClTrisomy *m_trisomy = nullptr;
    St_TrisomyMarkerStat *m_stat = nullptr;
    int m_selectedUnit = -1;
};
