#pragma once
// The files of a pedigree: the pedigree file and its sample map when
// opening, and the LINKAGE parameter file as well when saving.

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QWidget;
struct St_PedFileNames;

class TLoadPedigreeDlg : public QDialog {
public:
    // Mode 1 open, 0 save.
    TLoadPedigreeDlg(int mode, const std::string &pedigreeFile, const std::string &sampleMapFile,
                     QWidget *parent = nullptr);

    void edPedFileChange();
    void chkAutoSetSmpClick();
    void chkSmpFileClick();
    void chkDatFileClick();
    void btnPedFileClick();
    void btnSmpFileClick();
    void btnLociDescriptClick();

    std::string GetPedigreeFile() const;
    // Empty while the sample map is not used.
    std::string GetSampleMapFile() const;
    // Empty while the parameter file is not used.
    std::string GetParameterFile() const;

    QLineEdit *edPedFile;
    QLineEdit *edSmpFile;
    QLineEdit *edLociDescript;
    QToolButton *btnPedFile;
    QToolButton *btnSmpFile;
    QToolButton *btnLociDescript;
    QCheckBox *chkAutoSetSmp;
    QCheckBox *chkSmpFile;
    QCheckBox *chkDatFile;
    QWidget *pnlLociDescript;

    // The options kept for the program's run: use the sample map, use the
    // parameter file.
    static bool UseSampleMap;
    static bool UseParameterFile;

    // The file question: open or save, caption filter, filter index in and
    // out (1-based), default extension; true with a path. Replaceable by tests.
    struct St_FileQuestion {
        bool save = false;
        std::string filter;
        int filterIndex = 1;
        std::string defaultExtension;
        std::string path;
    };
    static std::function<bool(St_FileQuestion &question, QWidget *parent)> &AskFile();

private:
    int m_mode;
};

bool ShowLoadPedigreeDialog(std::string &pedigreeFile, std::string &sampleMapFile, QWidget *parent = nullptr);
bool ShowSavePedigreeDialog(St_PedFileNames &names, QWidget *parent = nullptr);
