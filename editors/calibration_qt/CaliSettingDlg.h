#pragma once
// "Options": the layout of the calibration review's chart grid.

#include "editors/calibration/CalibrationReview.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

class TCaliSettingDlg : public QDialog {
public:
    explicit TCaliSettingDlg(QWidget *parent = nullptr);

    void Load(const St_ChartGridSettings &settings);
    void Read(St_ChartGridSettings &settings) const;

    QSpinBox *speMaxRow;
    QSpinBox *speMaxCol;
    QCheckBox *chkAutoSizeFit;
};

// Shows the settings; on OK writes them back and returns true.
bool ShowCaliSettingDialog(St_ChartGridSettings &settings, QWidget *parent = nullptr);
