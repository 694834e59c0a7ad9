#pragma once
// The option dialogs of the MS-MLPA analysis: analysis settings, display
// settings, report options and print options, and the table of the dialogs
// a run opens, which tests replace.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class St_MSMLPA_Options;
struct St_MSMLPA_PrintOption;
struct St_MSMLPA_ReportSettings;

class TDlgMSMLPA_AnalysisSettings : public QDialog {
public:
    TDlgMSMLPA_AnalysisSettings(const St_MSMLPA_Options &options, QWidget *parent = nullptr);
    void rdgMSMLPATypeClick();
    // The checks of OK; false keeps the dialog open.
    bool FormCloseQuery();
    void Store(St_MSMLPA_Options &options) const;
    void done(int result) override;

    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QRadioButton *rdgQuantifyBy[2];
    QRadioButton *rdgMSMLPAType[2];
    QGroupBox *grpPeakRatio_Prom;
    QGroupBox *grpPeakRatio_Geno;
    QLineEdit *edMetRatio_Prom, *ed0Allele, *ed2Allele;
    QCheckBox *chkAdjustByControl, *chkSlopeCorrect;
    QPushButton *Button1, *Button2;
};

class TDlgMSMLPA_DisplaySettings : public QDialog {
public:
    explicit TDlgMSMLPA_DisplaySettings(QWidget *parent = nullptr);
    bool FormCloseQuery();
    void done(int result) override;

    QSpinBox *speMaxRow, *speMaxCol;
    QLineEdit *edRefSizeShift;
    QPushButton *OKBtn, *CancelBtn;
    float Shift = 0;
};

class TDlgMSMLPA_ReportOption : public QDialog {
public:
    TDlgMSMLPA_ReportOption(const St_MSMLPA_ReportSettings &settings, uint8_t analysisType, QWidget *parent = nullptr);
    void Store(St_MSMLPA_ReportSettings &settings) const;

    QCheckBox *chkShowClassification, *chkRatio, *chkShowNormal, *chkShowRatioInPercentage;
    QRadioButton *rdgOrientation[2];
    QPushButton *Button1, *Button2;
};

class TDlgMSMLPAPrintOption : public QDialog {
public:
    TDlgMSMLPAPrintOption(const St_MSMLPA_PrintOption &option, bool fullMode, QWidget *parent = nullptr);
    void btnSelectSamplesClick();
    // 0 "&Preview" ("&OK" in the reduced form), 1 the print button, -1 cancelled.
    int Result() const { return m_result; }
    bool Store(St_MSMLPA_PrintOption &option) const;

    QRadioButton *rgSamples[2];
    QPushButton *btnSelectSamples, *btnSelectMarker;
    QRadioButton *rdgSortProbe[2];
    QPushButton *btnPreview, *btnPrint, *BitBtn1;

private:
    std::vector<std::string> m_names;
    std::vector<bool> m_flags;
    int m_result = -1;
};

// True on OK; the options then hold the choices.
bool ShowMSMLPAAnalysisSettings(St_MSMLPA_Options &options, QWidget *parent = nullptr);
// True on OK; the settings store then holds the shift and the plot grid.
bool ShowMSMLPADisplaySettings(QWidget *parent = nullptr);
bool EditMSMLPAReportSettings(St_MSMLPA_ReportSettings &settings, uint8_t analysisType, QWidget *parent = nullptr);
// True when closed with "&Preview" or the print button; the option is left
// as it was otherwise.
bool EditMSMLPAPrintOption(St_MSMLPA_PrintOption &option, bool fullMode, QWidget *parent = nullptr);

class ClChartController;
class ClProject;
class ClMSMLPA_Set;
class ClMSMLPA_Unit;

struct St_MSMLPADialogs {
    std::function<bool(St_MSMLPA_Options &, QWidget *)> AnalysisSettings;
    std::function<bool(QWidget *)> DisplaySettings;
    std::function<bool(St_MSMLPA_ReportSettings &, uint8_t, QWidget *)> ReportSettings;
    std::function<bool(St_MSMLPA_PrintOption &, bool, QWidget *)> PrintOption;
    // The analysis window, modal.
    std::function<void(ClMSMLPA_Set &, ClProject &, QWidget *)> Window;
    // "Open MSI Group File": the chosen text file, empty when cancelled.
    std::function<std::string(QWidget *)> OpenGroupFile;
    // The printout of the window's groups.
    std::function<bool(ClProject &, ClMSMLPA_Set &, ClMSMLPA_Unit *, ClChartController *, QWidget *)> Print;
};
St_MSMLPADialogs &MSMLPADialogs();
