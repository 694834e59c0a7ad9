/*
 * Shows the bin columns as a list in which they can be ticked, filtered by dye and merged, and
 * hands the result back on Ok alone. The list mirrors Editor.Rows(): menu commands and dye buttons
 * change Editor and then call FillList, while a tick made in the list goes straight to Editor. An
 * item's index in the list serves as the editor's row number, so the list must be refilled
 * whenever the rows change. The results leave by two ways: done writes the customize flag, and
 * EditReportBinColumns copies the sites.
 */
#include "reports/ui/ReportBinSiteDialog.h"

#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/ReportGridModel.h"

#include "model/base/PeakRecords.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The flag is held by reference until done runs, so the caller's variable must outlive the dialog.
TReportBinSiteDialog::TReportBinSiteDialog(QWidget *parent, bool &customize, const ClPointerArray<St_BinSite> &sites,
                                           int dyeCount)
    : QDialog(parent), Editor(sites, dyeCount, customize), m_customize(customize)
{
    setWindowTitle("Report Bin Columns");
    auto *layout = new QVBoxLayout(this);
    lstBinCols = new QTreeWidget(this);
    lstBinCols->setRootIsDecorated(false);
    lstBinCols->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstBinCols->setHeaderLabels({"", "No.", "Dye", "Size", "Range", "Marker"});
    const int widths[] = {22, 40, 60, 60, 100, 85};
    for (int k = 0; k < 6; ++k)
        lstBinCols->setColumnWidth(k, widths[k]);
    lstBinCols->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lstBinCols);
    auto *dyes = new QHBoxLayout;
    dyes->addWidget(new QLabel("  Dye:", this));
    for (int d = 0; d < 5; ++d) {
        auto *b = new QToolButton(this);
        b->setToolTip(GetDyeName(d));
        b->setCheckable(true);
        // Checked before the signal is connected, so the initial state calls neither ShowDye nor
        // FillList.
        b->setChecked(true);
        b->setEnabled(Editor.IsDyeEnabled(d));
        b->setFixedSize(22, 22);
        b->setStyleSheet(QString("QToolButton { background: %1; } QToolButton:!checked { background: #d0d0d0; }")
                             .arg(DyeDisplayColor(d).name()));
        connect(b, &QToolButton::toggled, this, [this, d](bool on) {
            Editor.ShowDye(d, on);
            FillList();
        });
        dyes->addWidget(b);
        dyeButtons[size_t(d)] = b;
    }
    dyes->addStretch(1);
    chkCustomize = new QCheckBox("Customize Columns", this);
    chkCustomize->setChecked(customize);
    dyes->addWidget(chkCustomize);
    layout->addLayout(dyes);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton("&Ok", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    PopupMenu1 = new QMenu(this);
    miCheck = PopupMenu1->addAction("&Check");
    miUncheck = PopupMenu1->addAction("&Uncheck");
    PopupMenu1->addSeparator();
    miCheckAll = PopupMenu1->addAction("Check &All");
    miUncheckAll = PopupMenu1->addAction("U&ncheck All");
    PopupMenu1->addSeparator();
    miMergeBins = PopupMenu1->addAction("&Merge Bins");
    miMergeBins->setShortcut(QKeySequence("Ctrl+M"));
    connect(lstBinCols, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Asked at each opening of the menu, because the answer depends on the rows selected at
        // that moment.
        miMergeBins->setEnabled(Editor.CanMerge(SelectedRows()));
        PopupMenu1->popup(lstBinCols->viewport()->mapToGlobal(at));
    });
    // Shared by the four tick commands: "all" ignores the selection, otherwise the selected rows
    // alone are set.
    const auto setChecked = [this](bool all, bool on) {
        if (all)
            Editor.SetAllChecked(on);
        else
            Editor.SetChecked(SelectedRows(), on);
        FillList();
    };
    connect(miCheck, &QAction::triggered, this, [=] { setChecked(false, true); });
    connect(miUncheck, &QAction::triggered, this, [=] { setChecked(false, false); });
    connect(miCheckAll, &QAction::triggered, this, [=] { setChecked(true, true); });
    connect(miUncheckAll, &QAction::triggered, this, [=] { setChecked(true, false); });
    connect(miMergeBins, &QAction::triggered, this, [this] { MergeBinsClick(); });
    connect(lstBinCols, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        const int row = lstBinCols->indexOfTopLevelItem(item);
        // FillList also raises itemChanged when it sets ticks and colours; without m_filling those
        // would be written back to the editor during the fill. The tick boxes are in column 0, so
        // changes elsewhere carry no tick.
        if (m_filling || column != 0 || row < 0)
            return;
        Editor.SetChecked({row}, item->checkState(0) == Qt::Checked);
    });
    connect(chkCustomize, &QCheckBox::toggled, this, [this] { CustomizeClick(); });
    resize(420, 420);
    // The box got its state before its signal was connected, so the look of the list is set here
    // by hand.
    CustomizeClick();
    FillList();
}

void TReportBinSiteDialog::CustomizeClick()
{
    // Without customizing, the list is greyed and locked, but its ticks stay as they are.
    const bool on = chkCustomize->isChecked();
    lstBinCols->setEnabled(on);
    lstBinCols->setStyleSheet(on ? "" : "QTreeWidget { background: silver; }");
}

void TReportBinSiteDialog::FillList()
{
    // Rebuilding deletes the old items and with them the selection; a caller that needs a row
    // selected has to select it again afterwards.
    m_filling = true;
    lstBinCols->clear();
    for (const ClBinColumnEditor::St_Row &row : Editor.Rows()) {
        auto *item = new QTreeWidgetItem(lstBinCols, {"", QString::fromStdString(row.Number),
                                                      QString::fromStdString(row.Dye), QString::fromStdString(row.Size),
                                                      QString::fromStdString(row.Range),
                                                      QString::fromStdString(row.Marker)});
        item->setCheckState(0, row.Site->IsShown() ? Qt::Checked : Qt::Unchecked);
        for (int c : {1, 2})
            item->setForeground(c, DyePrintColor(row.Site->Dye));
    }
    m_filling = false;
}

std::vector<int> TReportBinSiteDialog::SelectedRows() const
{
    // The indices come in the order of the selection, which need not be ascending.
    std::vector<int> rows;
    for (QTreeWidgetItem *item : lstBinCols->selectedItems())
        rows.push_back(lstBinCols->indexOfTopLevelItem(item));
    return rows;
}

void TReportBinSiteDialog::MergeBinsClick()
{
    // A negative result means that nothing was merged, and list and selection stay. Otherwise it
    // is the row of the bin that remains, selected again once the refill has made new items.
    const int kept = Editor.Merge(SelectedRows());
    if (kept < 0)
        return;
    FillList();
    if (QTreeWidgetItem *item = lstBinCols->topLevelItem(kept))
        item->setSelected(true);
}

void TReportBinSiteDialog::done(int result)
{
    // Both accept and reject end in done, so the flag is stored here for Ok and left untouched for
    // Cancel.
    if (result == QDialog::Accepted)
        m_customize = chkCustomize->isChecked();
    QDialog::done(result);
}

bool EditReportBinColumns(QWidget *parent, bool &customize, ClPointerArray<St_BinSite> &sites, int dyeCount)
{
    TReportBinSiteDialog dialog(parent, customize, sites, dyeCount);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached after Ok alone; by then done has already written the customize flag.
    CopyBinSites(dialog.Editor.Sites, sites);
    return true;
}
