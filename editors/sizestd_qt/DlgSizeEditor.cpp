/*
 * Runs the modal dialog for one size. SetValues fills the widgets, accept reads them back into
 * m_values once the size text parses, and EditSizeValues copies them to the caller only after OK,
 * so a cancelled dialog leaves the caller's values as they were.
 */
#include "editors/sizestd_qt/DlgSizeEditor.h"

#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSizeEditorDlg::TSizeEditorDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Edit Size");
    edSize = new QLineEdit("0");
    edtComments = new QLineEdit;
    chkEnabled = new QCheckBox("Enabled");
    chkEnabled->setChecked(true);
    auto *form = new QFormLayout;
    form->addRow("Size:", edSize);
    form->addRow("Comments:", edtComments);
    form->addRow(QString(), chkEnabled);
    const St_OkCancelRow buttons = MakeOkCancelRow();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.Layout);
    connect(buttons.Ok, &QPushButton::clicked, this, &TSizeEditorDlg::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(280);
}

void TSizeEditorDlg::SetValues(const St_SizeValues &values)
{
    m_values = values;
    // The field shows one decimal, and accept takes the size from this text, not from values.Size.
    edSize->setText(QString::fromStdString(SizeText(values.Size)));
    chkEnabled->setChecked(values.Enabled);
    edtComments->setText(QString::fromStdString(values.Comment));
}

void TSizeEditorDlg::accept()
{
    float size = 0.0f;
    std::string message;
    // Checked before m_values is written, so a refused text changes nothing; returning without
    // QDialog::accept keeps the dialog open, with the text selected for retyping.
    if (!ReadSizeText(edSize->text().toStdString(), size, message)) {
        ShowMessage(message, "Error", En_MsgIcon::Warning);
        edSize->setFocus();
        edSize->selectAll();
        return;
    }
    m_values.Size = size;
    m_values.Enabled = chkEnabled->isChecked();
    m_values.Comment = edtComments->text().toStdString();
    QDialog::accept();
}

bool EditSizeValues(St_SizeValues &values, QWidget *parent)
{
    TSizeEditorDlg dialog(parent);
    dialog.SetValues(values);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}
