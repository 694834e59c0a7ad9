/*
 * Shows a checkable list of samples and hands back which are ticked, along with a merge mode.
 * ShowSynRefSampleEdit fills a St_SynRefSampleForm from the caller's values, Fill puts it into the
 * controls, and after OK FormOfControls reads them into a new form whose Store writes the results
 * out. The context menu takes the same route through a form. EditSyntheticControlMembers wraps the
 * dialog for a compare set and applies the choice once it is accepted.
 */
#include "modules/tracecompare_qt/DlgSynRefSampleEdit.h"

#include "platform/widgets_qt/ButtonRow.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDlgSynRefSampleEdit::TDlgSynRefSampleEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName("TDlgSynRefSampleEdit");
    setWindowTitle(St_SynRefSampleForm::Caption);
    auto *layout = new QVBoxLayout(this);
    lstRefSample = new QListWidget(this);
    lstRefSample->setObjectName("lstRefSample");
    // Highlighted rows and ticked rows are separate things: the menu's Select and DeSelect set the
    // ticks of the highlighted rows.
    lstRefSample->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without this policy the list does not emit customContextMenuRequested, and the menu
    // connected below would not open.
    lstRefSample->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lstRefSample, 1);

    // The merge mode passes through the dialog unchanged: the group is not shown.
    rgSynMethod = new QGroupBox("Synthetic Method", this);
    rgSynMethod->setObjectName("rgSynMethod");
    auto *methods = new QHBoxLayout(rgSynMethod);
    m_methods = new QButtonGroup(this);
    const char *const names[] = {"Median", "Average", "Max"};
    for (int k = 0; k < 3; ++k) {
        auto *button = new QRadioButton(names[k], rgSynMethod);
        methods->addWidget(button);
        // The button id is the merge mode itself, 0 for Median, 1 for Average and 2 for Max. Fill
        // and FormOfControls depend on that, so reordering the names changes what a stored mode
        // means.
        m_methods->addButton(button, k);
    }
    rgSynMethod->hide();
    layout->addWidget(rgSynMethod);

    St_OkCancelRow row = MakeOkCancelRow("Ok", "Cancel");
    row.Ok->setObjectName("Button1");
    row.Cancel->setObjectName("Button2");
    connect(row.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(row.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(row.Layout);

    PopupMenu1 = new QMenu(this);
    miSelect = PopupMenu1->addAction("&Select");
    miDeSelect = PopupMenu1->addAction("&DeSelect");
    miSelectAll = PopupMenu1->addAction("Select &All");
    miDeSelectAll = PopupMenu1->addAction("D&eSelect All");
    connect(miSelect, &QAction::triggered, this, [this] { Check(true, true); });
    connect(miDeSelect, &QAction::triggered, this, [this] { Check(true, false); });
    connect(miSelectAll, &QAction::triggered, this, [this] { Check(false, true); });
    connect(miDeSelectAll, &QAction::triggered, this, [this] { Check(false, false); });
    // The position arrives in viewport coordinates, while a popup needs screen coordinates.
    connect(lstRefSample, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(lstRefSample->viewport()->mapToGlobal(at)); });
    resize(320, 400);
}

void TDlgSynRefSampleEdit::Fill(const St_SynRefSampleForm &form)
{
    // Old rows go first, so filling again replaces the list instead of extending it.
    lstRefSample->clear();
    for (size_t k = 0; k < form.Items.size(); ++k) {
        auto *item = new QListWidgetItem(QString::fromStdString(form.Items[k]), lstRefSample);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A Checked list shorter than Items leaves the remaining rows unticked.
        item->setCheckState(k < form.Checked.size() && form.Checked[k] ? Qt::Checked : Qt::Unchecked);
    }
    // A mode without a button finds null here and leaves the buttons as they are. In a new dialog
    // none is checked then, and FormOfControls reports 0.
    if (QAbstractButton *button = m_methods->button(form.MergeMode))
        button->setChecked(true);
}

St_SynRefSampleForm TDlgSynRefSampleEdit::FormOfControls() const
{
    St_SynRefSampleForm form;
    // Rows are read from top to bottom, so entry k of the form belongs to row k, as it did in
    // Fill.
    for (int k = 0; k < lstRefSample->count(); ++k) {
        form.Items.push_back(lstRefSample->item(k)->text().toStdString());
        form.Checked.push_back(lstRefSample->item(k)->checkState() == Qt::Checked);
    }
    form.MergeMode = m_methods->checkedId() >= 0 ? m_methods->checkedId() : 0;
    return form;
}

// Runs a menu command by reading the controls into a form, letting the form change the ticks, and
// copying them back. The form must keep one Checked entry per row, because the copy indexes it by
// row number. The highlighting is not changed.
void TDlgSynRefSampleEdit::Check(bool selectedOnly, bool checked)
{
    St_SynRefSampleForm form = FormOfControls();
    if (selectedOnly) {
        std::vector<int> selected;
        for (int k = 0; k < lstRefSample->count(); ++k)
            if (lstRefSample->item(k)->isSelected())
                selected.push_back(k);
        form.CheckItems(selected, checked);
    } else {
        form.CheckAll(checked);
    }
    for (int k = 0; k < lstRefSample->count(); ++k)
        lstRefSample->item(k)->setCheckState(form.Checked[size_t(k)] ? Qt::Checked : Qt::Unchecked);
}

bool ShowSynRefSampleEdit(QWidget *parent, const std::vector<ClSample *> &samples, std::vector<int> &flags,
                          int &mergeMode)
{
    TDlgSynRefSampleEdit dialog(parent);
    St_SynRefSampleForm form;
    form.Fill(samples, flags, mergeMode);
    dialog.Fill(form);
    // Cancelling or closing the dialog returns before Store, so the caller's flags and merge mode
    // are not written.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The form is read from the controls again, since the one filled above knows nothing of the
    // user's changes.
    dialog.FormOfControls().Store(flags, mergeMode);
    return true;
}

bool EditSyntheticControlMembers(QWidget *parent, ClTraceCompareSet &set)
{
    St_SynRefChoice choice = SynRefChoiceOf(set);
    // The dialog works on the local choice, and ApplySynRefChoice is reached only after OK. A
    // result of true means the dialog was accepted, even if no tick was changed.
    if (!ShowSynRefSampleEdit(parent, choice.Candidates, choice.Flags, choice.MergeMode))
        return false;
    ApplySynRefChoice(set, choice);
    return true;
}
