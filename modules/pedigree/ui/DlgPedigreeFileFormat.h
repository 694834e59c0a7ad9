#pragma once
// "Pedigree File Format": the separators and column roles of a custom-layout
// pedigree file, over a preview of its lines.

#include "modules/pedigree/core/PedFormatEditor.h"

#include <QDialog>

#include <iosfwd>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTableWidget;

class TdlgPedigreeFileFormat : public QDialog {
public:
    TdlgPedigreeFileFormat(QWidget *owner, std::istream &file, const St_PedigreeFileFormat &layout);

    // The editor's state into the grid.
    void ShowPreview();
    void cbTabClick();
    void PopupMenu1Popup();
    void miRoleClick(int role);
    void miInsertClick();
    void miDeleteClick();
    void StoreFormat(St_PedigreeFileFormat &layout);

    ClPedFormatEditor format;
    QCheckBox *cbTab;
    QCheckBox *cbSemicolon;
    QCheckBox *cbSpace;
    QCheckBox *cbComma;
    QCheckBox *cbOther;
    QLineEdit *edOther;
    QTableWidget *sgPreview;
    QMenu *PopupMenu1;
    QAction *roleItems[7];
    QAction *miInsert;
    QAction *miDelete;

private:
    void ReadChoices();
    std::istream &m_file;
};

// True on OK, with the layout changed.
bool ShowPedigreeFileFormatDialog(St_PedigreeFileFormat &layout, std::istream &file, QWidget *parent = nullptr);
