#pragma once
// "Trisomy Analysis Settings": the analysis options of both styles (Classic
// and QST*R) and the statistics plot's switches; OK stores the shown style's
// record in the program's settings and makes that style current.

#include "modules/trisomy/forms/TrisomyForms.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TTrisomyAnalysisSettingsDlg : public QDialog {
public:
    TTrisomyAnalysisSettingsDlg(QWidget *owner, St_TrisomyAnalysisSettings *target);
    void done(int result) override;

    void LoadControls();
    void StoreControls();
    void rdgAnalysisStyleClick();
    void rbInitialClick();
    ClTrisomySettingsEdit &Edit() { return m_edit; }

    QTabWidget *Pages;
    QLineEdit *edtMinPeakHeight, *edtMinHeightRatio, *edtLower, *edtUpper;
    QGroupBox *GroupBox1;
    QRadioButton *rbT_Test, *rbHeightRatio;
    QCheckBox *chkCorrection, *chkShorterDevidedByLonger;
    QRadioButton *rbPeakHeight, *rbPeakArea;
    QRadioButton *rbClassic, *rbQSTR;
    QRadioButton *rbRatio, *rbAngle;
    QCheckBox *cbShowFitLine;
    QRadioButton *rbInitial, *rbAdjusted;
    QPushButton *btnOk, *btnCancel;

private:
    TTrisomySettingsTexts Texts() const;

    ClTrisomySettingsEdit m_edit;
    St_TrisomyAnalysisSettings *m_target;
    bool m_loading = false;
};

// Runs the dialog on the record (only written); true on OK.
bool ShowTrisomyAnalysisSettingsDlg(St_TrisomyAnalysisSettings &settings, QWidget *owner = nullptr);
