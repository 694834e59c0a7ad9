/*
 * Shows the sort options in a modal dialog and writes them back when the user accepts. The stored
 * options fill the controls at the start; after OK the controls are read into a fresh structure,
 * which goes to the settings in one call. The widgets belong to the local dialog object, so they
 * can still be read after exec returns and disappear with the function.
 */
#include "editors/sample_qt/SortSampleDialog.h"

#include "editors/sample/SampleDialogsModel.h"
#include "settings/FragConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool ShowSortSampleDialog(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("TDlgSortSample");
    dialog.setWindowTitle("Sort Sample Options");
    const St_SortSampleOptions stored = LoadSortOptions(FragConfig);

    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    const char *labels[3] = {"First Order:", "Second Order:", "Third Order:"};
    QComboBox *orders[3];
    for (int k = 0; k < 3; ++k) {
        orders[k] = new QComboBox(&dialog);
        orders[k]->setObjectName(QString("cbOrder%1").arg(k + 1));
        for (const char *name : SortKeyNames)
            orders[k]->addItem(name);
        // The stored code is not checked on loading, so one outside the five list entries, such as
        // 7, is shown as no selection.
        orders[k]->setCurrentIndex(stored.Order[k] >= 0 && stored.Order[k] < 5 ? stored.Order[k] : -1);
        form->addRow(labels[k], orders[k]);
    }
    layout->addLayout(form);
    // Adds a check box under whatever the layout already holds, so the order of the calls below is
    // the order on screen.
    const auto check = [&](const char *name, const char *caption, bool value) {
        auto *box = new QCheckBox(caption, &dialog);
        box->setObjectName(name);
        box->setChecked(value);
        layout->addWidget(box);
        return box;
    };
    QCheckBox *ascend = check("chkAscend", "Ascend Sort", stored.Ascend);
    QCheckBox *caseSensitive = check("chkCaseSensitive", "Case Sensitive", stored.CaseSensitive);
    QCheckBox *disabled = check("chkDisabledToBottom", "Disabled to Bottom", stored.DisabledToBottom);
    QCheckBox *group = check("chkApplyGroup", "Ordered by Group", stored.OrderByGroup);
    // This box shares a line with its text field, so it is built by hand and not through check.
    auto *separatorRow = new QHBoxLayout;
    auto *ignore = new QCheckBox("Ignore Separators in File Name:", &dialog);
    ignore->setObjectName("chkIgnorSeparators");
    ignore->setChecked(stored.IgnoreSeparators);
    auto *separators = new QLineEdit(QString::fromStdString(stored.Separators), &dialog);
    separators->setObjectName("edIgnorSeparators");
    separators->setMaximumWidth(80);
    separatorRow->addWidget(ignore);
    separatorRow->addWidget(separators);
    layout->addLayout(separatorRow);
    // The text can be edited only while separators are ignored. The lambda copies the two
    // pointers, and the direct call below sets the first state, because toggled fires on a change
    // only.
    const auto follow = [=] { separators->setEnabled(ignore->isChecked()); };
    QObject::connect(ignore, &QCheckBox::toggled, &dialog, follow);
    follow();

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("Button2");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setFixedSize(dialog.sizeHint());

    // Cancel leaves here, before anything is written, so the settings keep their old values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    St_SortSampleOptions chosen;
    // A list without a selection gives -1, which is stored as it is. The same key may be chosen in
    // more than one list.
    for (int k = 0; k < 3; ++k)
        chosen.Order[k] = orders[k]->currentIndex();
    chosen.Ascend = ascend->isChecked();
    chosen.CaseSensitive = caseSensitive->isChecked();
    chosen.DisabledToBottom = disabled->isChecked();
    chosen.OrderByGroup = group->isChecked();
    chosen.IgnoreSeparators = ignore->isChecked();
    // The text is read even when its field is disabled; StoreSortOptions then leaves the stored
    // separators alone.
    chosen.Separators = separators->text().toStdString();
    StoreSortOptions(chosen, FragConfig);
    return true;
}
