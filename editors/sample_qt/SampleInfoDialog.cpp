/*
 * Shows the property and value rows of one sample in a modal, read-only table with an OK button.
 * The texts come from SampleInfoRows and SampleInfoCaption; the function here builds the widgets,
 * fills the table once and waits until the dialog is closed.
 */
#include "editors/sample_qt/SampleInfoDialog.h"

#include "editors/sample/SampleDialogsModel.h"
#include "model/sample/Sample.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

void ShowSampleInfoDialog(const ClSample *sample, QWidget *parent)
{
    // Without a sample no dialog appears at all.
    if (!sample)
        return;
    QDialog dialog(parent);
    dialog.setObjectName("TDlgSampleInfo");
    dialog.setWindowTitle(QString::fromStdString(SampleInfoCaption(*sample)));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QTableWidget(&dialog);
    list->setObjectName("lvSampleInfo");
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({"Property", "Value"});
    list->setColumnWidth(0, 155);
    list->setColumnWidth(1, 320);
    list->verticalHeader()->hide();
    // Row height follows the font, with 6 pixels to spare, so the text fits at other font sizes
    // too.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    const auto rows = SampleInfoRows(sample->SampleInfo);
    // The row count must be set before the items, because the table does not take an item for a
    // row it does not have. A sample with no rows leaves just the headings.
    list->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::fromStdString(rows[i].first)));
        list->setItem(static_cast<int>(i), 1, new QTableWidgetItem(QString::fromStdString(rows[i].second)));
    }
    list->setMinimumSize(500, 300);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Fixing the size to the hint comes after the table and the button are in the layout, so that
    // both are counted.
    dialog.setFixedSize(dialog.sizeHint());
    dialog.exec();
}
