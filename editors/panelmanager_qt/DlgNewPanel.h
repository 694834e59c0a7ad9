#pragma once
// "Create New Panel": name, analysis type, how the markers are made and an
// optional fixed bin width in a pane folded out by ">>".

#include "editors/panelmanager/NewPanelForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

class TNewPanelDlg : public QDialog {
public:
    explicit TNewPanelDlg(QWidget *parent = nullptr);

    // Fills the controls from the request's analysis type and bin width settings.
    void SetRequest(const St_NewPanelRequest &request);
    // The request as the controls show it; the width only while the box is ticked.
    void GetRequest(St_NewPanelRequest &request) const;

    void rdAutoCreateClick();
    void chkFixBinWidthClick();
    void sbParaFormClick();

    QWidget *pnlMain, *pnlParas;
    QLineEdit *edPanelName, *edFixBinWidth;
    QComboBox *cbAnalysisType;
    QRadioButton *rdManualCreate, *rdAutoCreate, *rdAllSamples, *rdSelSamples;
    QToolButton *sbParaForm;
    QCheckBox *chkFixBinWidth;
    QPushButton *OKBtn, *CancelBtn;

protected:
    void done(int result) override;
};

// Runs the dialog; on OK the request holds the user's choices.
bool ShowNewPanelDialog(St_NewPanelRequest &request, QWidget *parent = nullptr);
