#pragma once
// The panel and marker edit dialog over ClModifyPanelForm.

#include "editors/panelcmd/ModifyPanel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class TDlgModifyPanel : public QDialog {
public:
    TDlgModifyPanel(ClModifyPanelForm &form, QWidget *parent = nullptr);

    // OK runs the close check; a refused check keeps the dialog open.
    void accept() override;

    QWidget *Panel1;
    QGroupBox *grpPanel, *grpMarker;
    QLineEdit *edtPanelName, *edtMarkerTitle, *edtLowerBoundary, *edtUpperBoundary;
    QComboBox *cboPloidy, *cboNucleotideRepeats;
    QCheckBox *chkSnapShot, *chkApplyToAll;
    QLabel *lblDye[4];
    QComboBox *cboBase[4];
    QWidget *pnlHIDOptions;
    QSpinBox *UpDown[ClModifyPanelForm::UpDownCount];
    QPushButton *btnOk, *btnCancel;

private:
    void ReadControls();
    void ShowState();
    void chkSnapShotClick();

    ClModifyPanelForm &m_form;
};

// Shows the form in a TDlgModifyPanel; the runner of ShowModifyPanelDialog.
bool RunModifyPanelDialog(ClModifyPanelForm &form);
