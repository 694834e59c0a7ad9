#pragma once
// "Edit Size": the size, its comment and its enabled flag. OK checks the size
// text and keeps the dialog open, with a message, when it is no size.

#include "editors/sizestd/SizeStdEditor.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class TSizeEditorDlg : public QDialog {
public:
    explicit TSizeEditorDlg(QWidget *parent = nullptr);

    void SetValues(const St_SizeValues &values);
    const St_SizeValues &Values() const { return m_values; }
    void accept() override;

    QLineEdit *edSize = nullptr;
    QLineEdit *edtComments = nullptr;
    QCheckBox *chkEnabled = nullptr;

private:
    St_SizeValues m_values;
};

// Shows the dialog over the values; true on OK with the values read back.
bool EditSizeValues(St_SizeValues &values, QWidget *parent);
