#pragma once
// The Create Marker dialog: the marker's name, its range (shown only), the
// repeat length (detected or typed) and the binning choices, over
// ClCreateMarkerForm.

#include "panels/markers/CreateMarkerForm.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TCreateMarkerDlg : public QDialog {
public:
    explicit TCreateMarkerDlg(QWidget *parent = nullptr);

    void SetOptions(const std::string &name, const St_CreateMarkerOptions &options, int analysisType);
    void SetUpdateMode();
    void GetOptions(std::string &name, St_CreateMarkerOptions &options);

    // OK runs the close check; a refused check keeps the dialog open.
    void accept() override;

    QPushButton *btnOk, *btnCancel;
    QLabel *Label3, *Label5, *Label6, *lbStartRepeatNum;
    QLineEdit *edMarkerName, *edLowerBoundary, *edUpperBoundary, *edFixBinWidth;
    QGroupBox *GroupBox1, *groupAutoBin;
    QRadioButton *rdAutoDetectNP, *rdManualSetNP;
    QSpinBox *edNucleotideRepeat, *edStartRepeatNum; // each with its up-down arrows
    QCheckBox *chkAutoBin, *chkFixBinWidth, *chkAutoLabel;

private:
    void ReadControls();
    void ShowState();

    ClCreateMarkerForm m_form;
};

// Create Marker: true when the user pressed OK; name and options are then
// updated from the dialog.
bool ShowCreateMarkerDialog(std::string &name, St_CreateMarkerOptions &options, int analysisType);
// Update Alleles: the same dialog with its own caption and the name fixed.
bool ShowUpdateMarkerAllelesDialog(std::string &name, St_CreateMarkerOptions &options, int analysisType);
