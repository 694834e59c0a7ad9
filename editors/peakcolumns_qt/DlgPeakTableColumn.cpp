/*
 * Shows the two column lists side by side and lets buttons move entries between them. The widgets
 * hold no state of their own: a button reads the marked rows, changes Lists and then refills both
 * widgets through Show(). The caller's vector is written only after OK, so Cancel drops all moves
 * at once.
 */
#include "editors/peakcolumns_qt/DlgPeakTableColumn.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDlgPeakTableColumn::TDlgPeakTableColumn(const std::vector<std::string> &names, const std::vector<int> &chosen,
                                         QWidget *parent)
    : QDialog(parent), Lists(names, chosen)
{
    setWindowTitle("Set Peak Table Columns");
    m_all = new QListWidget;
    m_selected = new QListWidget;
    for (QListWidget *list : {m_all, m_selected}) {
        // Extended selection lets one click of Add or Remove move several rows; the event filter
        // adds Ctrl+A to both lists.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->installEventFilter(this);
    }
    m_add = new QPushButton("Add  ->");
    m_remove = new QPushButton("<- Remove");
    m_addAll = new QPushButton("Add All ->>");
    m_removeAll = new QPushButton("<< Remove All");
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton *button : {m_add, m_remove, m_addAll, m_removeAll})
        middle->addWidget(button);
    middle->addStretch(1);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel("All Columns:"), 0, 0);
    grid->addWidget(new QLabel("Selected Columns"), 0, 2);
    grid->addWidget(m_all, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_selected, 1, 2);
    const St_OkCancelRow buttons = MakeOkCancelRow("&Ok", "&Cancel");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.Layout);
    setFixedSize(460, 380);

    // The rows must be read before Show(), since refilling clears the widgets and the selection
    // with them.
    connect(m_add, &QPushButton::clicked, this, [this] {
        Lists.Add(SelectedRows(m_all));
        Show();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        Lists.Remove(SelectedRows(m_selected));
        Show();
    });
    connect(m_addAll, &QPushButton::clicked, this, [this] {
        Lists.AddAll();
        Show();
    });
    connect(m_removeAll, &QPushButton::clicked, this, [this] {
        Lists.RemoveAll();
        Show();
    });
    connect(buttons.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Show();
}

// Gives the marked rows from top to bottom, whatever order they were clicked in. They can serve as
// positions in Lists because Show() fills each widget in the order of its vector.
std::vector<int> TDlgPeakTableColumn::SelectedRows(const QListWidget *list)
{
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

// Has to follow each change of Lists, or the row numbers on screen would no longer match the
// vectors.
void TDlgPeakTableColumn::Show()
{
    const auto fill = [this](QListWidget *list, const std::vector<int> &columns) {
        list->clear();
        for (int column : columns) {
            // Giving the list as parent appends the item to it and makes the list its owner.
            auto *item = new QListWidgetItem(QString::fromStdString(Lists.Name(column)), list);
            item->setData(Qt::UserRole, column);
        }
    };
    fill(m_all, Lists.All());
    fill(m_selected, Lists.Selected());
}

bool TDlgPeakTableColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            // The cast holds because the filter is installed on the two list widgets alone.
            // Returning true keeps the key from being handled a second time.
            static_cast<QListWidget *>(watched)->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// When the dialog is cancelled, chosen keeps its old content.
bool ShowPeakTableColumnDialog(const std::vector<std::string> &names, std::vector<int> &chosen, QWidget *parent)
{
    TDlgPeakTableColumn dialog(names, chosen, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.Lists.Selected();
    return true;
}
