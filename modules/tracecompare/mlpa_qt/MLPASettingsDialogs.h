#pragma once
// The MLPA analysis settings dialog over a compare set's option record and
// the display settings dialog of the analysis window.

#include "modules/tracecompare/mlpa/MLPASettingsForms.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

class TMLPAAnalysisSettingsDlg : public QDialog {
public:
    TMLPAAnalysisSettingsDlg(QWidget *owner, const St_TraceCompareOption &options);

    St_MLPAAnalysisFields Fields() const;
    void GetSettings(St_TraceCompareOption &options) const;
    void ApplyMethodLayout();
    bool ShowAdvanced = false;

    QRadioButton *MethodButton(int method) const { return m_method[method]; }
    QLineEdit *Edit(En_MLPAAnalysisField field) const;
    QCheckBox *MinDistanceBox() const { return m_minDistanceOn; }
    QCheckBox *OutlierFilterBox() const { return m_outlier; }
    QCheckBox *DosageRangeBox() const { return m_dosage; }
    QPushButton *AdvanceButton() const { return m_advance; }
    QGroupBox *RatioGroup() const { return m_ratioGroup; }
    QGroupBox *RegressionGroup() const { return m_regressionGroup; }

    void done(int result) override;

private:
    void MethodClick();

    QRadioButton *m_method[2];
    QRadioButton *m_quantify[2];
    QGroupBox *m_ratioGroup, *m_controlGroup, *m_regressionGroup, *m_outlierGroup, *m_dosageGroup;
    QWidget *m_normal, *m_advancedPanel, *m_advancedRegression;
    QLineEdit *m_minRatio, *m_maxRatio, *m_confidence, *m_minScore, *m_minDistance, *m_outlierConfidence,
        *m_outlierProbes, *m_minRegRatio, *m_maxRegRatio;
    QCheckBox *m_useControl, *m_minDistanceOn, *m_outlier, *m_dosage;
    QRadioButton *m_byControl, *m_byPopulation;
    QPushButton *m_advance;
    int m_normalWidth, m_advancedWidth;
};

// On OK the fields go into the record and "IsAdvanceSetting" keeps the
// advanced panel's state; true on OK.
bool ShowMLPAAnalysisSettings(St_TraceCompareOption &options, QWidget *parent = nullptr);

class TDlgMLPADisplaySetting : public QDialog {
public:
    TDlgMLPADisplaySetting(QWidget *owner, int rows, int columns, bool statistics);

    QLineEdit *ShiftEdit() const { return m_shift; }
    QSpinBox *RowsEdit() const { return m_rows; }
    QSpinBox *ColumnsEdit() const { return m_columns; }
    QCheckBox *StatisticsBox() const { return m_statistics; }
    float Shift() const { return m_value; }

    void done(int result) override;

private:
    QLineEdit *m_shift;
    QSpinBox *m_rows, *m_columns;
    QCheckBox *m_statistics;
    float m_value = 2.0f;
};

// On OK the three values come back and the shift goes into "ReferenceSizeShift"; true on OK.
bool ShowMLPADisplaySettings(int &rows, int &columns, bool &statistics, QWidget *parent = nullptr);
