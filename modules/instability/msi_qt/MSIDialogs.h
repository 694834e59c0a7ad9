#pragma once
// The four MSI option dialogs: analysis settings, display settings, report
// options and print options. Each entry fills its form from the record,
// shows it and copies the values back only on OK.

#include "modules/instability/msi/MSIForms.h"

#include <QDialog>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
struct St_MSIReportSettings;

class TMSIAnalysisSettingsDlg : public QDialog {
public:
    explicit TMSIAnalysisSettingsDlg(QWidget *parent = nullptr);
    void Load(const St_MSIOptions &options);
    St_MSIAnalysisSettingsForm Form() const;
    // OK runs the checks: a failure shows "Invalid value!" and keeps the dialog open.
    void done(int result) override;
    void cbFilterStutterClick();
    void btnOpenFileClick();
    QLineEdit *EditOf(En_MSISettingsField field) const;

    QLineEdit *edtFileName;
    QToolButton *btnOpenFile;
    QLineEdit *edtMinRatio, *edtMaxRatio;
    QButtonGroup *rdgQuantifyBy;
    QLineEdit *edtMinIntensity, *edtMinPercent;
    QCheckBox *cbFilterStutter;
    QLineEdit *edtLeftStutterRatio, *edtRightStutterRatio;
    QCheckBox *chkShowLoss;
    QPushButton *btnOk, *btnCancel;
    // The open dialog; an empty path when cancelled.
    std::function<std::string(QWidget *owner)> ChooseFile;
};

class TDlgMSIDisplaySettings : public QDialog {
public:
    explicit TDlgMSIDisplaySettings(QWidget *parent = nullptr);
    void Load();
    void done(int result) override;

    QLineEdit *edRefSizeShift;
    QCheckBox *cbAdjustReference;
    QPushButton *btnOk, *btnCancel;
};

class TDlgMSIReportOption : public QDialog {
public:
    explicit TDlgMSIReportOption(QWidget *parent = nullptr);
    void Load(const St_MSIReportSettings &settings);
    void Store(St_MSIReportSettings &settings) const;

    QCheckBox *chkByPanel, *chkShowLack, *chkShowEqual, *chkShowAdditional, *chkShowClassification;
    QPushButton *btnOk, *btnCancel;
};

class TdlgMSIPrintOption : public QDialog {
public:
    explicit TdlgMSIPrintOption(QWidget *parent = nullptr);
    void Load(const St_MSIPrintOption &option);
    // The dialog's values with the button that closed it (0 preview, 1 print, else none).
    St_MSIPrintForm Form() const;
    uint8_t Output() const { return m_output; }
    void btnSelectSamplesClick();
    void btnSelectMarkerClick();

    QRadioButton *rbAllGroups, *rbSelectedGroups;
    QToolButton *btnSelectSamples;
    QRadioButton *rbAllMarkers, *rbSelectedMarkers;
    QToolButton *btnSelectMarker;
    QCheckBox *chkShowRef, *chkShowHistogram, *chkUseCurrentSizeRange;
    QPushButton *btnPreview, *btnPrint, *BitBtn1;
    // The multi-select dialog over names and flags; true on OK.
    std::function<bool(const std::vector<std::string> &names, std::vector<bool> &flags, QWidget *parent)> SelectItems;

private:
    St_MSIPrintForm m_form;
    uint8_t m_output = St_MSIPrintOption::OutputNone;
};

bool ShowMSIAnalysisSettings(St_MSIOptions &options, QWidget *parent = nullptr);
bool ShowMSIDisplaySettings(QWidget *parent = nullptr);
bool ShowMSIReportOptions(St_MSIReportSettings &settings, QWidget *parent = nullptr);
// False only when cancelled.
bool ShowMSIPrintOptions(St_MSIPrintOption &option, QWidget *parent = nullptr);
