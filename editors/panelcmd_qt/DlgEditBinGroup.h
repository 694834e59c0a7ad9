#pragma once
// The group allele dialog over ClEditBinGroupForm.

#include "editors/panelcmd/EditBinGroup.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TEditBinGroupDlg : public QDialog {
public:
    // The result of "&Delete Alleles".
    static constexpr int ResultNo = 2;

    TEditBinGroupDlg(ClEditBinGroupForm &form, QWidget *parent = nullptr);

    void done(int result) override;

    QLabel *pnlInfo;
    QGroupBox *GroupBox1;
    QRadioButton *rdUseExist, *rdNewMarker;
    QComboBox *cmbExist;
    QLineEdit *edNewMarker, *Edit2;
    QCheckBox *chkChangeMarker;
    QLabel *Label1;
    QPushButton *btnDelete, *Button1, *Button2;

private:
    void ReadControls();
    void ShowState();
    void Handle(void (ClEditBinGroupForm::*handler)());

    ClEditBinGroupForm &m_form;
};

// Shows the form in a TEditBinGroupDlg; the runner of ShowEditBinGroup.
int RunEditBinGroupDialog(ClEditBinGroupForm &form);
