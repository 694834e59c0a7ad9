#pragma once
// The bin editor ("Allele Editor") over ClBinEditorForm.

#include "editors/panelcmd/BinEditor.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDlgBinEditor : public QDialog {
public:
    TDlgBinEditor(ClBinEditorForm &form, QWidget *parent = nullptr);

    // OK runs the close check; a refused check keeps the dialog open.
    void accept() override;

    QLineEdit *edAllele, *edSize, *edLeft, *edRight, *edNewMarker, *edComments;
    QGroupBox *grpMarker;
    QRadioButton *rdMarker1, *rdMarker2, *rdNewMarker;
    QCheckBox *chkControl;
    QPushButton *btnOk, *btnCancel;

private:
    void ReadControls();
    void ShowState();
    void rdNewMarkerClick();

    ClBinEditorForm &m_form;
};

// Shows the form in a TDlgBinEditor; the runner that EditBin and InsertBin use.
bool RunBinEditorDialog(ClBinEditorForm &form);
