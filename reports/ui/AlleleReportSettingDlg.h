#pragma once
// "Allele Report Settings": the style, the orientation, the options of the
// style and the options every allele report shares, with "Save as Default".

#include "reports/allele/AlleleReportSettings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedLayout;
class QToolButton;

class TAlleleReportSettingDlg : public QDialog {
public:
    TAlleleReportSettingDlg(QWidget *parent, St_AlleleReportSettings &settings);

    // Writes every control into the settings (and the symbols into the store).
    void StoreSettings();
    // Applies the rules between the controls.
    void UpdateStates();
    void done(int result) override;
    void SaveDefaultClick();

    QGroupBox *rgReportStyle;
    QButtonGroup *styles;
    QGroupBox *grpOrient;
    QRadioButton *rdHorizontal, *rdVertical;
    QGroupBox *grpFragOptions, *grpAFLPOptions, *grpAlleleListOptions;
    QCheckBox *chkExtendDiploid, *chkShowAlleleName, *chkShowAlleleSize, *chkShowAlleleHeight, *chkShowAlleleArea,
        *chkShowDisabledSize;
    QCheckBox *chkAbideByPanel, *chkShowAFLPType, *chkPeakIntensity, *chkRawIntensity, *chkShowArea;
    QLineEdit *edPositive, *edNagetive, *edSuspect;
    QCheckBox *chkSizeRange, *chkPTAbideByPanel, *chkPTGroupByMarker;
    QLabel *lbSizeFrom, *lbSizeTo;
    QLineEdit *edSizeFrom, *edSizeTo;
    QCheckBox *chkShowUncertainOnly, *chkIsPossiblyTrueAllele, *chkHideExtraSampleName;
    QToolButton *btnSaveDefault;

private:
    St_AlleleReportSettings &m_settings;
    QStackedLayout *m_stack = nullptr;
};
