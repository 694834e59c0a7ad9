#pragma once
// The Luminex MLPA data dialog: opens an export, shows its header and raw
// medians, marks control genes and the background sample, and takes the
// suspect-count threshold.

#include <QDialog>

#include <functional>
#include <string>

class ClLuminex;
class QLineEdit;
class QMenu;
class QTableWidget;

class TDlgLuminexData : public QDialog {
public:
    TDlgLuminexData(QWidget *owner, ClLuminex &luminex);

    // Opens the file dialog and reads the chosen export.
    void OpenFile();
    bool LoadFile(const std::string &path);
    void ShowData();
    // The popup's commands on the cell last clicked.
    void SetClickedCell(int column, int row);
    void SetAsControlGene(bool control);
    void SetAsBackground(bool background);

    QTableWidget *HeadList() const { return m_head; }
    QTableWidget *SampleTable() const { return m_table; }
    QLineEdit *CountEdit() const { return m_count; }
    QMenu *PopupMenu() const { return m_menu; }
    bool IsLoaded() const { return m_loaded; }

    void done(int result) override;

private:
    ClLuminex &m_luminex;
    bool m_loaded = false;
    int m_clickedColumn = 0;
    int m_clickedRow = 0;
    QTableWidget *m_head;
    QTableWidget *m_table;
    QLineEdit *m_count;
    QMenu *m_menu;
};

// The open dialog of the Luminex file: a path, "" on Cancel; tests replace it.
std::function<std::string(QWidget *parent)> &LuminexFileChooser();

// The dialog shown modally, opening the file dialog at once when nothing is
// loaded yet; true on OK.
bool ShowLuminexDataDialog(ClLuminex &luminex, QWidget *parent);
