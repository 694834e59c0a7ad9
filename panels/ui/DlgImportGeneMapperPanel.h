#pragma once
// Import of GeneMapper panel and bin files: choose the files, let the bins be
// read or built, tick the panels to import. Over ClGeneMapperImportForm.

#include "panels/model/GeneMapperImport.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class TDlgImportGeneMapperPanel : public QDialog {
public:
    explicit TDlgImportGeneMapperPanel(QWidget *parent = nullptr);

    // The panels read last; after OK their selected fields mark the ticked ones.
    const std::vector<GMPanel> &GetPanels() const { return m_form.Import.Panels; }

    // Chooses a file to open; empty when cancelled. The file dialog by default.
    std::function<std::string()> ChooseFile;

    void btnBrowsePanelClick();
    void btnBrowseBinClick();
    // A path typed into the edit is read as a chosen one: the panel path on
    // Return or on leaving its edit, the bin path on Return.
    void edtPanelEntered();
    void edtBinEntered();
    void rdLoadBinClick();
    void miSelectClick();
    void miDeselectClick();
    void miSelectAllClick();
    void miDeselectAllClick();

    QLabel *Label1;
    QLineEdit *edtPanel, *edtBin;
    QPushButton *btnBrowsePanel, *btnBrowseBin, *btnOK, *btnCancel;
    QGroupBox *grpBin;
    QRadioButton *rdAutoBin, *rdLoadBin;
    QTreeWidget *lvPanels;
    QMenu *PopupMenu1;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadPanelFile(const std::string &path);
    void ReadBinFile(const std::string &path);
    void FillPanelList();
    void FitToPanelList();
    void ReadTicks();
    void ShowBinSource();
    std::vector<int> SelectedRows() const;

    ClGeneMapperImportForm m_form;
    bool m_filling = false;
};
