/*
 * Shows the SNP report in a grid and carries selections and genotype changes between the grid and
 * Report. A new current cell in the grid is stored in Report and announced with CellClicked; the
 * other way round, SelectCell lets Report find the cell and moves the grid there. m_moving keeps
 * the second path from setting off the first. Refreshes change Report first and then call
 * ShowGrid.
 */
#include "modules/clustering/ui/SNPClusterReportFrame.h"

#include "modules/clustering/ui/SNPDialogs.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

// TReportFrame takes Report, so the base that holds it must be constructed earlier. The order of
// the bases in the class declaration decides this, not the order written here.
TSNPClusterReportFrame::TSNPClusterReportFrame(ClSNPlexClusterArray *model, St_SNPAnalysisOption *option,
                                               QWidget *parent)
    : St_SNPReportCore(model, option), TReportFrame(Report, parent), m_option(option)
{
    setObjectName("SNPClusterReportFrame");
    QFont font("Times New Roman");
    font.setPixelSize(12);
    grdReport->setFont(font);
    for (QTableView *view : m_frozen)
        view->setFont(font);
    // The action on top of the menu so far; the submenu and its separator go before it. With an
    // empty menu it is null, and Qt then appends them.
    QAction *first = pmnGrid->actions().isEmpty() ? nullptr : pmnGrid->actions().front();
    miChange = new QMenu("Change SNP Type", pmnGrid);
    miChange->setObjectName("miChange");
    const char *names[] = {"miNone", "miHomoA", "miHete", "miHomoB"};
    // Lists "None" last, while GenotypeItems stays indexed by genotype number.
    for (int i : {1, 2, 3, 0}) {
        QAction *item = miChange->addAction(i == 0 ? "None" : "");
        item->setObjectName(names[i]);
        item->setCheckable(true);
        GenotypeItems[size_t(i)] = item;
        connect(item, &QAction::triggered, this, [this, i] { ChangeGenotype(i); });
    }
    pmnGrid->insertMenu(first, miChange);
    pmnGrid->insertSeparator(first);
    connect(grdReport->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (!m_showing && !m_moving && current.isValid())
                    CurrentCellChanged(current.column(), current.row());
            });
}

void TSNPClusterReportFrame::AttachProject(ClProject &project, IStageView *) { Report.AttachProject(&project); }

void TSNPClusterReportFrame::RefreshReport()
{
    Report.CollectSamples();
    Report.RefreshReport();
    ShowGrid();
}

void TSNPClusterReportFrame::UpdateReport(bool resort, bool keepPosition)
{
    // Taken before the report changes, while the grid still shows the old cells.
    TakeSelection();
    Report.UpdateReport(resort, keepPosition);
    ShowGrid();
}

// Returns 0 when the settings were accepted, and -1 on cancel or without an option.
int TSNPClusterReportFrame::EditSettings()
{
    return m_option != nullptr && ShowSNPReportSettingDialog(*m_option, this) ? 0 : -1;
}

void TSNPClusterReportFrame::CurrentCellChanged(int col, int row)
{
    Report.CurrentCol = col;
    Report.CurrentRow = row;
    Report.CellClicked(col, row);
}

// A position outside the grid gives an invalid index, and the grid then stays where it is.
void TSNPClusterReportFrame::ShowCurrentCell()
{
    const QModelIndex index = grdReport->model()->index(Report.CurrentRow, Report.CurrentCol);
    if (!index.isValid())
        return;
    m_moving = true;
    grdReport->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    grdReport->scrollTo(index);
    m_moving = false;
}

void TSNPClusterReportFrame::SelectCell(const ClSNPlexCluster *sample, const ClCluster *cluster)
{
    const int col = Report.CurrentCol, row = Report.CurrentRow;
    Report.SelectSNPCell(sample, cluster);
    // Moves and scrolls only if Report chose another cell, so a selection that began with a click
    // in the grid does not shift it.
    if (Report.CurrentCol != col || Report.CurrentRow != row)
        ShowCurrentCell();
}

void TSNPClusterReportFrame::PreparePopup()
{
    TReportFrame::PreparePopup();
    // All marks go first, because a disabled menu returns before any is set. An empty caption
    // below keeps the item's previous text, and a negative checked value leaves all items
    // unmarked.
    for (QAction *item : GenotypeItems)
        item->setChecked(false);
    const St_SNPTypeMenu menu = Report.GetTypeMenu();
    miChange->setEnabled(menu.enabled);
    if (!menu.enabled)
        return;
    for (size_t i = 1; i < GenotypeItems.size(); ++i)
        if (!menu.captions[i].empty())
            GenotypeItems[i]->setText(QString::fromStdString(menu.captions[i]));
    if (menu.checked >= 0)
        GenotypeItems[size_t(menu.checked)]->setChecked(true);
}

void TSNPClusterReportFrame::ChangeGenotype(int item)
{
    // Marks and grid follow only if Report accepts the change. Setting all four marks leaves just
    // the chosen one, since Qt toggles only the item that was clicked.
    if (Report.ChangeGenotype(item)) {
        for (size_t i = 0; i < GenotypeItems.size(); ++i)
            GenotypeItems[i]->setChecked(int(i) == item);
        ShowGrid();
    }
}
