#pragma once
// "Open Data Files": collects the run files of a new project or of samples
// added to a project. The main window keeps one instance for the program's
// lifetime.

#include "app/dialogs/ImportList.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class QLabel;

class TDlgDataImport : public QDialog {
public:
    explicit TDlgDataImport(QWidget *parent = nullptr);
    ~TDlgDataImport() override;

    // Grouping by file name is offered for new projects only.
    void SetGroupingAvailable(bool available);
    bool IsGroupingOn() const;

    // The paths confirmed by the last OK; shown again at the next opening.
    std::vector<std::string> &Result() { return m_list.Result; }
    // After a grouping, one record per listed file, in list order.
    const std::vector<St_FileGroup> &Groups() const { return m_list.Groups; }

    // The list itself, for the commands and for tests.
    ClImportList &List() { return m_list; }

    // Adds the files (sorted when asked) and groups the list when grouping is on.
    void AddFiles(std::vector<std::string> paths, bool sort);
    // The folder's run files, added as by "Add Folder...".
    void AddFolder(const std::string &folder);
    void RemoveSelected();
    void RemoveAll();
    void PasteFromClipboard();

    QListWidget *lstFile;
    QCheckBox *chkDoGroup;
    QPushButton *btnAdd, *btnRemove, *btnRemoveAll, *btnAddDir, *btnChannels, *btnOk, *btnCancel, *btnHistory;
    QLabel *lbDefault;
    QMenu *mnuRecentDir;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void RefillListBox();
    void GroupIfOn();
    void RebuildRecentMenu();
    void AddDialog();
    void ChooseDefaultFolder();

    ClImportList m_list;
    bool m_groupingAvailable = false;
};

// The colour-count conflict dialog: returns the dye count to load.
int ChooseChannelCount(int currentCount, int newCount, QWidget *parent = nullptr);
// Makes ChooseChannelCount the sample list's colour-count question.
void InstallChannelCountQuestion();
