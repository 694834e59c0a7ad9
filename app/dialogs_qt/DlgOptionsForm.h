/*
 * Declares the dialog class that sits between the Qt widgets and ClRunOptionsModel. The model's
 * form holds the values, the widgets display them, and the private read and write methods move
 * them across around each model action. The widget pointers are public, and the page builders fill
 * them during construction.
 */
#pragma once
// The run wizard's form over ClRunOptionsModel; ShowOptionsDialog (DlgOptions.h)
// is its entry. Exposed for the form's tests.

#include "app/dialogs/RunOptionsModel.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QWidget;

class TDlgOptions : public QDialog {
public:
    // Leaves the dialog in the wizard face, filled from the model. The other face needs a call to
    // SetWizardMode(false).
    TDlgOptions(ClProject *project, QWidget *parent = nullptr);

    void SetWizardMode(bool wizard);
    // Returns false, with the widgets unchanged, when the model refuses the page.
    bool ShowPage(int page);
    // Values put into Form from outside are not shown by themselves, and the next Act() replaces
    // them with what the widgets contain.
    ClRunOptionsModel &Model() { return m_model; }

    // Title panel (wizard face) and tab strip (classic face)
    QWidget *pnlTitle;
    QLabel *lblTitle, *lblDetail;
    QTabBar *pagStep;
    QStackedWidget *pages;
    // Template page
    QRadioButton *rdoDefault, *rdoTemplate;
    QListWidget *lstTemplate;
    QLineEdit *edtTemplateName;
    QComboBox *cboPanel, *cboSizeStd, *cboStdColor, *cboAnalysisType;
    QPushButton *btnSaveTemplate, *btnDelete;
    QToolButton *btnPanelManager, *btnSizeStd, *spbImportPanel;
    // Data Process page
    QCheckBox *chkAutoStartEnd, *ckbDoSmooth, *ckbEnhancedSmooth, *ckbBaseline, *ckbPullUp, *ckbSaturation, *ckbSpike;
    QLabel *lblStart, *lblEnd, *lblAlleleStart, *lblAlleleEnd, *lblLeft, *lblRight;
    QSpinBox *spnStart, *spnEnd, *spnIntensity, *spnPercentage, *spnLocalPercentage, *spnAlleleStart, *spnAlleleEnd,
        *spnLeft, *spnRight, *spnMaxIntensity;
    QToolButton *spbRawDataCorrect;
    QRadioButton *rdoLocalSouthern, *rdoCubicSpline;
    QGroupBox *grpAlleleCall;
    QCheckBox *chkAlleleRange, *ckbDoStutter, *ckbPlusA;
    QPushButton *btnSaveDefault, *btnLoadDefault;
    // Additional page
    QLabel *lblLadder;
    QComboBox *cboLadder, *cboPloidy;
    QGroupBox *grpEvaluation;
    QLineEdit *edtRejectScore, *edtConfirmScore, *edtTypicalScore;
    QCheckBox *chkAFLPTypicalPeakScore;
    QLabel *lblTypicalScore;
    QGroupBox *grpMLPA;
    QRadioButton *rdoInternalControl, *rdoPopulation;
    QCheckBox *chkAdvanced, *chkAFLPNormalize;
    QListWidget *lstDyes;
    QGroupBox *grpForensic;
    QCheckBox *chkAutoSelectLadder, *chkCreateVirtualPanel;
    // Buttons
    QPushButton *btnBack, *btnNext, *btnWizardCancel, *btnOk, *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *MakeTemplatePage();
    QWidget *MakeDataPage();
    QWidget *MakeAdditionalPage();
    void ReadWidgets();
    void WriteWidgets();
    void ApplyEnabling();
    void FocusRefused();
    // Runs a model action between reading and writing the widgets.
    template <class F>
    void Act(F action);

    // Holds the state behind the widgets, including the current page and the field to focus after
    // a refusal.
    ClRunOptionsModel m_model;
    bool m_wizard = true;
    // True while WriteWidgets() runs; list signals and ReadWidgets() are ignored during that time.
    bool m_writing = false;
    // The names lstTemplate was last filled with, compared with the model's to decide whether the
    // list must be rebuilt.
    std::vector<std::string> m_listedTemplates;
};
