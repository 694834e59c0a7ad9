#pragma once
// "Convert Text to Binary File": loads text traces and exports them as .BX1
// or SCF files. The work is done by model/io/TextTrace.h.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;

class TDlgText2SCF : public QDialog {
public:
    explicit TDlgText2SCF(QWidget *parent = nullptr);

    // The file-open dialog (several files; empty when cancelled) and the
    // folder picker (title, folder in/out; false when cancelled). Tests
    // replace them.
    std::function<std::vector<std::string>()> OpenTextFiles;
    std::function<bool(const std::string &title, std::string &folder)> BrowseForFolder;

    void RefreshTextFileList();
    void UpdateExportButton();

    void chkAdjustClick();
    void chkIntensityAdjustClick();
    void btnLoadClick();
    void btnSaveClick();
    void btnExportTypeClick();
    void BrindlecorexFiles1Click();
    void miSCFFilesClick();

    int ExportType = 0; // 0 BX1, 1 SCF

    QTreeWidget *lvTextFile;
    QCheckBox *chkIntensityAdjust;
    QGroupBox *GroupBox1;
    QCheckBox *chkAdjust;
    QLineEdit *edIntensityRatio;
    QGroupBox *GroupBox2;
    QLabel *Label1;
    QSpinBox *udCondenseFrame; // the edit edCondenseRatio with its up-down control
    QPushButton *btnLoad;
    QPushButton *btnSave;
    QToolButton *btnExportType;
    QMenu *pmExportType;
    QAction *BrindlecorexFiles1;
    QAction *miSCFFiles;
};

// Shows the dialog modally over the loaded traces.
void ShowTextConversionDialog();

struct St_Module;
// The Tools action "Convert Text to Binary Files", which opens the dialog
// with or without a project.
void RegisterTextConversionModule(St_Module &module);
