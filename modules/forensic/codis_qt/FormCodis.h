#pragma once
// The CODIS export window and its list editor: thin forms over ClCodisForm,
// and the export's user side (window, save dialog, event history).

#include "modules/forensic/codis/CodisExport.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

class ClProject;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

// The list editor: one entry a line.
class TFormTextEdit : public QDialog {
public:
    explicit TFormTextEdit(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// Shows the list editor on the list; on OK the list becomes its trimmed,
// non-empty lines and the result is true.
bool EditTextList(const std::string &caption, std::vector<std::string> &list, QWidget *parent = nullptr);

class TFormCodis : public QDialog {
public:
    explicit TFormCodis(ClCodisForm &form, QWidget *parent = nullptr);

    // OK with every value fitting: the edits go into the form's settings.
    void accept() override;

    QLineEdit *edSrcORI;
    QLineEdit *edDestORI;
    QLineEdit *edImageSysOrg;
    QLineEdit *edImageSystem;
    QTableWidget *StringGrid1;
    QButtonGroup *rgSpecimenType;
    QRadioButton *rbSampleName;
    QRadioButton *rbSampleIndex;
    std::array<QToolButton *, 4> EditButtons{}; // columns 2 to 5
    QMenu *PopupMenu1;
    QAction *miSelectAll;
    QAction *miDeselectAll;
    QAction *miApplyToDown;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillGrid();
    void ReadGrid();
    void EditList(int column);
    void PlaceEditButtons();

    ClCodisForm &m_form;
    bool m_filling = false;
};

// The export's user side in the program: the window, the save dialog and the
// event history of the user database.
class ClQtCodisExportUi : public ICodisExportUi {
public:
    explicit ClQtCodisExportUi(QWidget *parent) : m_parent(parent) {}
    bool RunCodisForm(ClCodisForm &form) override;
    bool ChooseExportFile(const std::string &filter, const std::string &defaultExtension, std::string &path,
                          int &filterIndex) override;
    void LogEvent(const std::string &event, const std::string &detail) override;

private:
    QWidget *m_parent;
};

// The filter text "Name(*.a)|*.a|Other(*.b)|*.b" as the file dialog's filter list.
QStringList FileDialogFilters(const std::string &filter);

// The main window's "Export Codis" on the open project (stage -1 without one):
// the specimen type is read from and written back to the settings store.
bool RunCodisExport(int stage, ClProject *project, ICodisExportUi &ui);
