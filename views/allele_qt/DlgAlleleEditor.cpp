/*
 * Lets the user edit one allele peak and connects this and other dialogs to the allele charts.
 * FillAlleleEditor turns the peak into a state that Fill shows, and ReadAlleleEditor turns the
 * entered texts back into a peak, first as a check in accept and then for real in Read. The
 * caller's peak is therefore written only after OK. InstallAlleleChartDialogs has to run before
 * the charts can reach these dialogs through their hooks.
 */
#include "views/allele_qt/DlgAlleleEditor.h"

#include "app/dialogs_qt/CommentsEditor.h"
#include "model/base/PeakRecords.h"
#include "security/ui/DlgShowEditHist.h"
#include "platform/messages/Messages.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/ui/SampleChartWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <functional>

namespace {

// A combo box that reports its list opening.
class ClDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs after the base has opened the list, because showPopup puts the highlight on the current
    // item and would undo one set earlier.
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        QComboBox::showPopup();
        if (OnDropDown)
            OnDropDown();
    }
};

} // namespace

TDlgAlleleEditor::TDlgAlleleEditor(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Edit Allele");
    resize(240, 209);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_marker = new QLineEdit(this);
    m_marker->setReadOnly(true);
    m_marker->setEnabled(false);
    auto *labels = new ClDropDownCombo(this);
    labels->OnDropDown = [this] { LabelsDropDown(); };
    m_labels = labels;
    // Editable, so a label that is not in the list can be typed.
    m_labels->setEditable(true);
    m_size = new QLineEdit(this);
    form->addRow("Marker:", m_marker);
    form->addRow("Allele:", m_labels);
    form->addRow("Size:", m_size);
    layout->addLayout(form);
    m_confirm = new QCheckBox("Confirm the Allele", this);
    layout->addWidget(m_confirm);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton("&OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    // accept is virtual, so OK reaches the override below with its size check although
    // QDialog::accept is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgAlleleEditor::Fill(const St_AllelePeak &peak, const ClPanel *panel, bool forceConfirm)
{
    // The state is kept because LabelsDropDown needs its NearestIndex later.
    m_state = FillAlleleEditor(peak, panel, forceConfirm);
    m_marker->setText(QString::fromStdString(m_state.Marker));
    m_size->setText(QString::fromStdString(m_state.SizeText));
    m_confirm->setChecked(m_state.Confirm);
    m_confirm->setEnabled(m_state.ConfirmEnabled);
    m_labels->clear();
    for (const std::string &label : m_state.Labels)
        m_labels->addItem(QString::fromStdString(label));
    // Set only after the items are in, since the index refers to the refilled list.
    m_labels->setCurrentIndex(m_state.LabelIndex);
}

void TDlgAlleleEditor::LabelsDropDown()
{
    // Moves only the highlight in the open list; the box keeps its text until the user picks an
    // entry.
    m_labels->view()->setCurrentIndex(m_labels->model()->index(m_state.NearestIndex, 0));
}

void TDlgAlleleEditor::accept()
{
    // A scratch peak takes the values, as only the success of the reading counts here. On failure
    // the dialog stays open with the focus on the size.
    St_AllelePeak probe;
    if (!ReadAlleleEditor(m_labels->currentText().toStdString(), m_size->text().toStdString(), false, probe)) {
        ShowMessage(AlleleEditorSizeError, "Error", En_MsgIcon::Warning);
        m_size->setFocus();
        return;
    }
    QDialog::accept();
}

// Meant for use after OK: accept has already read the same texts with success, so the result is
// not tested again.
void TDlgAlleleEditor::Read(St_AllelePeak &peak) const
{
    ReadAlleleEditor(m_labels->currentText().toStdString(), m_size->text().toStdString(), m_confirm->isChecked(),
                     peak);
}

// On cancel the peak keeps its old values. A null caption leaves the title "Edit Allele".
bool ShowAlleleEditor(St_AllelePeak *peak, ClPanel *panel, const char *caption, bool forceConfirm)
{
    if (!peak)
        return false;
    TDlgAlleleEditor dialog;
    if (caption)
        dialog.setWindowTitle(caption);
    dialog.Fill(*peak, panel, forceConfirm);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Read(*peak);
    return true;
}

void InstallAlleleChartDialogs()
{
    // The hook's insert flag becomes forceConfirm, so an inserted peak opens the editor with
    // confirmation forced.
    SetAlleleEditorHook([](St_AllelePeak &peak, ClPanel *panel, const char *caption, bool insert) {
        return ShowAlleleEditor(&peak, panel, caption, insert);
    });
    SetCommentEditorHook([](std::string &text) { return EditAlleleComments(text); });
    SetEditHistoryHook(ShowEditHistory);
    SetChartWarningHook([](const std::string &text) { ShowMessage(text, "", En_MsgIcon::Warning); });
    SetAlleleStageChart([](QWidget *parent) -> St_StageChart {
        auto *chart = new TAlleleChartWidget(parent);
        // The first two members are the same chart widget; the caller receives it as a raw
        // pointer.
        return {chart, chart, &chart->Chart(), chart->TitlePanel()};
    });
}
