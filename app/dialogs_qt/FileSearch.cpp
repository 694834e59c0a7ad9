/*
 * Lets the user search a list of names and pick from the matches in a modal dialog. Each search
 * refills the list, every row remembers the index of its name, and the selected indices are
 * returned once the dialog is accepted.
 */
#include "app/dialogs_qt/FileSearch.h"

#include "app/dialogs/FileSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The result holds indices into names, in list order and not in the order of selection. It is
// cleared first, so it is empty after a cancel; it is also empty, with a return of true, when
// nothing was selected.
bool ShowFileSearchDialog(const std::string &initialMatch, const std::vector<std::string> &names,
                          std::vector<int> &result, QWidget *parent)
{
    result.clear();
    QDialog dialog(parent);
    dialog.setObjectName("TSearchFileDialog");
    dialog.setWindowTitle("File Search");
    auto *layout = new QVBoxLayout(&dialog);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel("Match String:"));
    auto *edit = new QLineEdit(QString::fromStdString(InitialFileSearchMatch(initialMatch)), &dialog);
    edit->setObjectName("edtMatchString");
    top->addWidget(edit, 1);
    auto *caseSensitive = new QCheckBox("Case Sensitive", &dialog);
    caseSensitive->setObjectName("chkCaseSensitive");
    top->addWidget(caseSensitive);
    layout->addLayout(top);

    auto *list = new QTreeWidget(&dialog);
    list->setObjectName("listMatchedFile");
    list->setHeaderLabels({"No.", "File Name"});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 330);
    list->setMinimumSize(400, 260);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *selectAll = new QAction("Select &All", list);
    selectAll->setObjectName("miSelectAll");
    selectAll->setShortcut(QKeySequence("Ctrl+A"));
    QObject::connect(selectAll, &QAction::triggered, list, &QTreeWidget::selectAll);
    list->addAction(selectAll);
    layout->addWidget(list);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *search = new QPushButton("&Search", &dialog);
    search->setObjectName("btnSearch");
    // Enter in the match field starts a search instead of closing the dialog, which is why the
    // other two buttons give up auto-default.
    search->setDefault(true);
    auto *open = new QPushButton("&Open Selected", &dialog);
    open->setObjectName("btnOpenSelected");
    open->setAutoDefault(false);
    auto *cancel = new QPushButton("&Cancel", &dialog);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    buttons->addWidget(search);
    buttons->addWidget(open);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject::connect(search, &QPushButton::clicked, &dialog, [&] {
        list->clear();
        const std::vector<int> found = SearchNames(edit->text().toStdString(), names, caseSensitive->isChecked());
        for (std::size_t k = 0; k < found.size(); ++k) {
            auto *row = new QTreeWidgetItem(
                list, {QString::number(k + 1), QString::fromStdString(names[static_cast<std::size_t>(found[k])])});
            // The visible number only counts the matches. If found is {4, 7}, the rows read 1 and
            // 2 but carry 4 and 7, the positions in names.
            row->setData(0, Qt::UserRole, found[k]);
        }
    });
    QObject::connect(open, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // A double click selects its row before accepting, so that row is part of the result.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            result.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    // The text is remembered for a later search only after accepting, and an empty field keeps the
    // earlier one.
    if (!edit->text().isEmpty())
        LastFileSearchMatch() = edit->text().toStdString();
    return true;
}
