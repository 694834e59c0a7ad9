#pragma once
// The three option dialogs of the SNP window, each on the window's option
// record: the settings (peak thresholds), the report content and the cluster
// plot's layout. The Show functions run them modally through a table that
// tests replace; true, with the record changed, on OK.

#include "analysis/core/Cluster.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

class TdlgSNPSettings : public QDialog {
public:
    explicit TdlgSNPSettings(const St_SNPAnalysisOption &option, QWidget *parent = nullptr);
    // Refuses to close on a field that is not a non-negative integer.
    void accept() override;
    St_SNPAnalysisOption Option;
    QLineEdit *edMinIntensity;
    QLineEdit *edLimitIntensity;
};

class TdlgSNPReportSetting : public QDialog {
public:
    explicit TdlgSNPReportSetting(const St_SNPAnalysisOption &option, QWidget *parent = nullptr);
    void accept() override;
    St_SNPAnalysisOption Option;
    std::array<QRadioButton *, 3> Contents{}; // "Peak Ratio", "SNP Type", "Probability"
};

class TdlgSNPDisplaySettings : public QDialog {
public:
    explicit TdlgSNPDisplaySettings(const St_SNPAnalysisOption &option, QWidget *parent = nullptr);
    void accept() override;
    St_SNPAnalysisOption Option;
    QRadioButton *rbCartesian;
    QRadioButton *rbPolar;
    QCheckBox *chkShowInfo;
};

using TSNPOptionDialog = std::function<bool(St_SNPAnalysisOption &option, QWidget *parent)>;
struct St_SNPDialogs {
    TSNPOptionDialog Settings;
    TSNPOptionDialog ReportSetting;
    TSNPOptionDialog DisplaySettings;
};
St_SNPDialogs &SNPDialogs();

bool ShowSNPSettingsDialog(St_SNPAnalysisOption &option, QWidget *parent = nullptr);
bool ShowSNPReportSettingDialog(St_SNPAnalysisOption &option, QWidget *parent = nullptr);
bool ShowSNPDisplaySettingsDialog(St_SNPAnalysisOption &option, QWidget *parent = nullptr);
