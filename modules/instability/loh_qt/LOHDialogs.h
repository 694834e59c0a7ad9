#pragma once
// The LOH analysis settings (group file, quantification, the two limits) and
// the layout settings (ratio-chart grid, control shift, peak normalisation).

#include <QDialog>

#include <functional>

struct St_LOHOption;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TLOHAnalysisSettingsDlg : public QDialog {
public:
    TLOHAnalysisSettingsDlg(QWidget *owner, St_LOHOption *option);
    void accept() override;

    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QRadioButton *rdgPeakHeight;
    QRadioButton *rdgPeakArea;
    QLineEdit *edtMinRatio;
    QLineEdit *edtMaxRatio;
    QCheckBox *cbUseSynControl; // kept hidden
    QPushButton *Button1;
    QPushButton *Button2;
    // The group file chosen in the open dialog; empty when none. Replaceable by tests.
    std::function<QString()> ChooseFile;

private:
    St_LOHOption *m_option;
};

class TDlgLOHDisplaySetting : public QDialog {
public:
    explicit TDlgLOHDisplaySetting(QWidget *owner);
    void accept() override;

    QLineEdit *edRefSizeShift;
    QCheckBox *cbAdjustReference;
    QSpinBox *speMaxRow;
    QSpinBox *speMaxCol;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

// True when closed with OK; the option is written only then.
bool ShowLOHAnalysisSettings(St_LOHOption *option, QWidget *parent = nullptr);
// Rows and columns in and out; the shift and normalisation of the "LOH"
// settings section are written on OK.
bool ShowLOHDisplaySettings(int &rows, int &columns, QWidget *parent = nullptr);
