#include "reports/ui/ReportFrame.h"

#include "reports/allele/ReportDrawing.h"
#include "reports/ui/ReportCellDelegate.h"
#include "reports/ui/ReportGridModel.h"

#include "platform/messages/Messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TReportFrame *CurrentReportFrame = nullptr;
static TReportFrame *SavedReportFrame = nullptr;

void SaveCurrentReportFrame() { SavedReportFrame = CurrentReportFrame; }
void RestoreCurrentReportFrame() { CurrentReportFrame = SavedReportFrame; }

TReportFrame::TReportFrame(ClAlleleReport &core, QWidget *parent) : QWidget(parent), Core(core)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel = new QWidget(this);
    panel->setFixedHeight(26);
    m_panelLayout = new QHBoxLayout(panel);
    m_panelLayout->setContentsMargins(2, 2, 2, 2);
    Panel1 = new QLabel("  Report", panel);
    QFont title("Times New Roman");
    title.setPixelSize(15);
    title.setBold(true);
    Panel1->setFont(title);
    Panel1->setMinimumWidth(60);
    const auto button = [&](const char *hint, const char *text) {
        auto *b = new QToolButton(panel);
        b->setToolTip(hint);
        b->setText(text);
        b->setAutoRaise(true);
        b->setFixedSize(25, 22);
        return b;
    };
    spbReportSetting = button("Report Settings", "\u2699");
    sbSaveReport = button("Save Report", "");
    sbSaveReport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_panelLayout->addWidget(Panel1);
    m_panelLayout->addWidget(spbReportSetting);
    m_panelLayout->addWidget(sbSaveReport);
    layout->addWidget(panel);

    grdReport = new QTableView(this);
    m_model = new ClReportGridModel(Core.Grid, this);
    m_delegate = new ClReportCellDelegate(this);
    m_delegate->SortColumn = [this] { return Core.SortColumn; };
    grdReport->setModel(m_model);
    grdReport->setItemDelegate(m_delegate);
    grdReport->horizontalHeader()->hide();
    grdReport->verticalHeader()->hide();
    grdReport->verticalHeader()->setDefaultSectionSize(18);
    grdReport->verticalHeader()->setMinimumSectionSize(10);
    grdReport->horizontalHeader()->setMinimumSectionSize(0);
    grdReport->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReport->setContextMenuPolicy(Qt::CustomContextMenu);
    grdReport->setMouseTracking(true);
    grdReport->viewport()->installEventFilter(this);
    grdReport->installEventFilter(this);
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    grdReport->setFont(font);
    layout->addWidget(grdReport);

    pmnGrid = new QMenu(this);
    Copy1 = pmnGrid->addAction("&Copy");
    Copy1->setShortcut(QKeySequence("Ctrl+C"));
    Copy1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Copy1);
    pmnGrid->addSeparator();
    Sort1 = pmnGrid->addMenu("Sort");
    Ascend1 = Sort1->addAction("&Ascend");
    Decend1 = Sort1->addAction("&Descend");
    for (QAction *a : {Ascend1, Decend1})
        a->setCheckable(true);
    Ascend1->setChecked(true);
    connect(Copy1, &QAction::triggered, this, [this] { CopyToClipboard(); });
    connect(Ascend1, &QAction::triggered, this, [this] { SortClick(true); });
    connect(Decend1, &QAction::triggered, this, [this] { SortClick(false); });
    connect(grdReport, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PreparePopup();
        pmnGrid->popup(grdReport->viewport()->mapToGlobal(at));
    });
    connect(grdReport, &QAbstractItemView::doubleClicked, this, [this] {
        TakeSelection();
        CellDoubleClicked();
    });
    connect(sbSaveReport, &QToolButton::clicked, this, [this] { SaveReportClick(); });
    connect(spbReportSetting, &QToolButton::clicked, this, [this] { SettingsClick(); });
    SetReportRepaintHook([] {
        if (CurrentReportFrame)
            CurrentReportFrame->grdReport->viewport()->repaint();
    });
}

TReportFrame::~TReportFrame()
{
    if (CurrentReportFrame == this)
        CurrentReportFrame = nullptr;
    if (SavedReportFrame == this)
        SavedReportFrame = nullptr;
}

void TReportFrame::ShowGrid()
{
    m_showing = true;
    const ClReportGrid &g = Core.Grid;
    m_delegate->HeaderRows = Core.HeaderRows;
    m_delegate->HeaderCols = Core.HeaderCols;
    m_model->Refresh();
    for (int c = 0; c < g.GetColCount(); ++c)
        grdReport->setColumnWidth(c, g.GetColWidth(c));
    const St_GridRect sel = g.Selection;
    QItemSelectionModel *selection = grdReport->selectionModel();
    if (sel.Right >= sel.Left && sel.Bottom >= sel.Top)
        selection->select(QItemSelection(m_model->index(sel.Top, sel.Left), m_model->index(sel.Bottom, sel.Right)),
                          QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(m_model->index(g.Row, g.Col), QItemSelectionModel::NoUpdate);
    grdReport->verticalScrollBar()->setValue(g.TopRow - g.FixedRows);
    grdReport->horizontalScrollBar()->setValue(g.LeftCol - g.FixedCols);
    const int rowHeight = std::max(grdReport->verticalHeader()->defaultSectionSize(), 1);
    Core.SetVisibleExtent(grdReport->viewport()->height() / rowHeight,
                          std::max(grdReport->viewport()->width() / std::max(Core.ColumnUnit, 1), 1));
    m_showing = false;
}

void TReportFrame::TakeSelection()
{
    ClReportGrid &g = Core.Grid;
    const QModelIndexList selected = grdReport->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        St_GridRect rect{selected[0].column(), selected[0].row(), selected[0].column(), selected[0].row()};
        for (const QModelIndex &i : selected) {
            rect.Left = std::min(rect.Left, i.column());
            rect.Right = std::max(rect.Right, i.column());
            rect.Top = std::min(rect.Top, i.row());
            rect.Bottom = std::max(rect.Bottom, i.row());
        }
        g.Selection = rect;
    }
    const QModelIndex current = grdReport->currentIndex();
    if (current.isValid())
        Core.SetCurrentCell(current.column(), current.row());
}

void TReportFrame::CopyToClipboard()
{
    TakeSelection();
    QApplication::clipboard()->setText(QString::fromStdString(Core.CopySelection()));
}

void TReportFrame::SaveReportClick()
{
    static const QString xls = "Excel File, tab-separated text (*.xls)";
    static const QString txt = "Text File (*.txt)";
    QString filter = xls;
    QString path = QFileDialog::getSaveFileName(this, "Save Report to File",
                                                QString::fromStdString(Core.GetDefaultFileName()) + ".xls",
                                                xls + ";;" + txt, &filter);
    if (path.isEmpty())
        return;
    const QString extension = filter == txt ? ".txt" : ".xls";
    if (!path.endsWith(extension, Qt::CaseInsensitive) && !path.contains('.'))
        path += extension;
    std::string error;
    if (!Core.SaveReport(path.toStdString(), error))
        ShowError("The report could not be saved to " + path.toStdString() + ": " + error);
}

void TReportFrame::SettingsClick()
{
    const int r = EditSettings();
    if (r < 0)
        return;
    TakeSelection();
    Core.UpdateReport(false, r == 0);
    ShowGrid();
}

void TReportFrame::SortClick(bool ascending)
{
    Ascend1->setChecked(ascending);
    Decend1->setChecked(!ascending);
    TakeSelection();
    Core.SortAscending = ascending;
    Core.SortMode = 0;
    Core.UpdateReport(true, false);
    ShowGrid();
}

void TReportFrame::PreparePopup()
{
    const bool vertical = Core.ReportSettings.Vertical;
    Sort1->setTitle(vertical ? "Sort by This Row" : "Sort by This Column");
    Sort1->setEnabled(!vertical);
    TakeSelection();
}

void TReportFrame::CellDoubleClicked() {}

void TReportFrame::CellMouseUp(Qt::KeyboardModifiers) {}

bool TReportFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdReport && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            TakeSelection();
            CellDoubleClicked();
            return true;
        }
        return false;
    }
    if (watched != grdReport->viewport())
        return false;
    const ClReportGrid &g = Core.Grid;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_mouse = mouse->position().toPoint();
        if (m_resizing) {
            const int width = m_mouse.x() - grdReport->columnViewportPosition(m_resizeColumn);
            if (width >= 3) {
                Core.Grid.SetColWidth(m_resizeColumn, width);
                grdReport->setColumnWidth(m_resizeColumn, width);
            }
            return true;
        }
        m_resizeColumn = -1;
        for (int c = 0; c < g.GetColCount() - 1; ++c) {
            const int right = grdReport->columnViewportPosition(c) + grdReport->columnWidth(c);
            if (grdReport->columnWidth(c) > 0 && std::abs(right - m_mouse.x()) < 2) {
                m_resizeColumn = c;
                break;
            }
        }
        grdReport->viewport()->setCursor(m_resizeColumn >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_resizeColumn >= 0 && mouse->button() == Qt::LeftButton) {
            m_resizing = true;
            return true;
        }
        const QModelIndex at = grdReport->indexAt(mouse->position().toPoint());
        if (!at.isValid())
            return false;
        const int row = at.row(), col = at.column();
        if (row < Core.HeaderRows && col >= Core.HeaderCols) {
            grdReport->selectionModel()->select(
                QItemSelection(m_model->index(Core.HeaderRows, col), m_model->index(g.GetRowCount() - 1, col)),
                QItemSelectionModel::ClearAndSelect);
            grdReport->selectionModel()->setCurrentIndex(m_model->index(Core.HeaderRows, col),
                                                         QItemSelectionModel::NoUpdate);
            return true;
        }
        if (col < Core.HeaderCols && row >= Core.HeaderRows) {
            grdReport->selectionModel()->select(
                QItemSelection(m_model->index(row, Core.HeaderCols), m_model->index(row, g.GetColCount() - 1)),
                QItemSelectionModel::ClearAndSelect);
            grdReport->selectionModel()->setCurrentIndex(m_model->index(row, Core.HeaderCols),
                                                         QItemSelectionModel::NoUpdate);
            return true;
        }
        if (row < Core.HeaderRows && col < Core.HeaderCols)
            return true;
        if (mouse->button() == Qt::RightButton) {
            if (!grdReport->selectionModel()->isSelected(at))
                grdReport->setCurrentIndex(at);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_resizing = false;
        const QModelIndex at = grdReport->indexAt(mouse->position().toPoint());
        if (at.isValid()) {
            TakeSelection();
            Core.CurrentCol = at.column();
            Core.CurrentRow = at.row();
            CellMouseUp(mouse->modifiers());
        }
        return false;
    }
    default: return false;
    }
}
