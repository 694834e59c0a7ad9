/*
 * Connects a ClAlleleReport to the table that shows it. The core's grid keeps texts, widths,
 * selection and scroll position; ShowGrid carries them to the view, and TakeSelection carries
 * selection and current cell back before a command uses them. Commands that rebuild the report
 * follow the order TakeSelection, UpdateReport, ShowGrid. One event filter serves the table and
 * its three frozen views, which share model, delegate and selection. FitHeaderColumns stands
 * between the grid's widths and the view's, and has to tell its own widening from widths set
 * elsewhere.
 */
#include "reports/ui/ReportFrame.h"

#include "reports/allele/ReportDrawing.h"
#include "reports/ui/FrozenCells.h"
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

#include <algorithm>

static IReportFrame *SavedReportFrame = nullptr;

// There is one slot and no stack: a second save before the restore replaces the first.
void SaveCurrentReportFrame() { SavedReportFrame = CurrentReportFrame; }
void RestoreCurrentReportFrame() { CurrentReportFrame = SavedReportFrame; }

// The core is held by reference, and the model refers to its grid, so the core must outlive the
// frame.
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

    grdReport = new TFrozenCellsTable(this);
    m_model = new ClReportGridModel(Core.Grid, this);
    m_delegate = new ClReportCellDelegate(this);
    // Read at painting time, so a new sort column needs no call to the delegate.
    m_delegate->SortColumn = [this] { return Core.SortColumn; };
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    // Applied to the table and the frozen views alike: fonts, row heights and scrolling must agree
    // for the overlaid cells to line up.
    const auto setUp = [&](QTableView *view) {
        view->setModel(m_model);
        view->setItemDelegate(m_delegate);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(18);
        view->verticalHeader()->setMinimumSectionSize(10);
        view->horizontalHeader()->setMinimumSectionSize(0);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setMouseTracking(true);
        // Mouse events arrive at the viewport and not at the view itself. Keys go to the table,
        // which gets the filter separately below; the frozen views take no focus.
        view->viewport()->installEventFilter(this);
        view->setFont(font);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            // Runs before the menu opens, so that titles and the core's current cell fit the
            // selection.
            PreparePopup();
            pmnGrid->popup(view->viewport()->mapToGlobal(at));
        });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            TakeSelection();
            CellDoubleClicked();
        });
    };
    // The table comes first: MakeFrozenViews takes the selection model and scroll modes from it.
    setUp(grdReport);
    grdReport->installEventFilter(this);
    m_frozen = MakeFrozenViews(*grdReport, [&](QTableView &view) { setUp(&view); });
    layout->addWidget(grdReport);

    pmnGrid = new QMenu(this);
    Copy1 = pmnGrid->addAction("&Copy");
    Copy1->setShortcut(QKeySequence("Ctrl+C"));
    // Together with addAction below, this makes Ctrl+C work while the menu is closed, but only
    // with the focus inside this frame, so several frames do not compete for the key.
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
    connect(sbSaveReport, &QToolButton::clicked, this, [this] { SaveReportClick(); });
    connect(spbReportSetting, &QToolButton::clicked, this, [this] { SettingsClick(); });
    // Captures nothing and looks up the current frame at each call, so the hook stays usable after
    // the frame that installed it is gone.
    SetReportRepaintHook([] {
        if (auto *frame = dynamic_cast<TReportFrame *>(CurrentReportFrame))
            frame->grdReport->viewport()->repaint();
    });
}

TReportFrame::~TReportFrame()
{
    // Both globals may point here; clearing them keeps the repaint hook and a later restore from
    // reaching a destroyed frame.
    if (CurrentReportFrame == static_cast<IReportFrame *>(this))
        CurrentReportFrame = nullptr;
    if (SavedReportFrame == static_cast<IReportFrame *>(this))
        SavedReportFrame = nullptr;
}

// Brings the view in step with the core after a rebuild. The order matters: the model is refreshed
// before widths and selection are set, and scrolling comes after the layout, which determines how
// far the bars can go.
void TReportFrame::ShowGrid()
{
    m_showing = true;
    const ClReportGrid &g = Core.Grid;
    m_delegate->HeaderRows = Core.HeaderRows;
    m_delegate->HeaderCols = Core.HeaderCols;
    m_model->Refresh();
    // With another column count the remembered widths belong to other columns. -1 matches no real
    // width, so FitHeaderColumns takes each grid width as a new base.
    if (int(m_fittedWidths.size()) != g.GetColCount())
        m_fittedWidths.assign(size_t(g.GetColCount()), -1);
    FitHeaderColumns(true);
    const St_GridRect sel = g.Selection;
    QItemSelectionModel *selection = grdReport->selectionModel();
    // A rectangle whose right or bottom edge lies before its left or top one is empty, and nothing
    // is selected for it.
    if (sel.Right >= sel.Left && sel.Bottom >= sel.Top)
        selection->select(QItemSelection(m_model->index(sel.Top, sel.Left), m_model->index(sel.Bottom, sel.Right)),
                          QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current cell without disturbing the selection just made.
    selection->setCurrentIndex(m_model->index(g.Row, g.Col), QItemSelectionModel::NoUpdate);
    // The view scrolls by pixels across: the core's left column starts at the
    // right edge of the fixed columns.
    grdReport->doItemsLayout();
    // With 2 fixed columns and LeftCol 5, the widths of columns 2, 3 and 4 are added: 60, 60 and
    // 80 give a bar value of 200.
    int left = 0;
    for (int c = g.FixedCols; c < g.LeftCol && c < g.GetColCount(); ++c)
        left += grdReport->columnWidth(c);
    // Downwards the value is counted in rows: TopRow 6 with one fixed row gives 5.
    grdReport->verticalScrollBar()->setValue(g.TopRow - g.FixedRows);
    grdReport->horizontalScrollBar()->setValue(left);
    UpdateFrozen();
    m_showing = false;
}

// With all, each column's width goes to the views; without it the fixed columns alone, which is
// enough after a resize because only their widening depends on the window.
void TReportFrame::FitHeaderColumns(bool all)
{
    const ClReportGrid &g = Core.Grid;
    // The grid may have changed its column count before ShowGrid resized the remembered widths;
    // the smaller count keeps the indices within both.
    const int count = std::min(g.GetColCount(), int(m_fittedWidths.size()));
    m_baseWidths.resize(m_fittedWidths.size());
    int fixed = 0;
    // Say a base of 80 was fitted to 120. The grid then reports 120, equal to the fitted width,
    // and the base stays 80, so widening does not build up from call to call. After a drag to 150
    // the two differ, and 150 becomes the base.
    for (int c = 0; c < count; ++c) {
        // A width that differs from the last fitted one is a builder's or a drag's.
        if (g.GetColWidth(c) != m_fittedWidths[size_t(c)])
            m_baseWidths[size_t(c)] = g.GetColWidth(c);
        if (c < g.FixedCols)
            fixed += m_baseWidths[size_t(c)];
    }
    // A header column is widened to its longest text, so that the sample names
    // read whole, while the fixed columns together take at most half the
    // window: the rest is the data's. The grid's font is fixed-pitch: the
    // longest text is the widest; one character more covers a proportional
    // fallback.
    int room = std::max(grdReport->viewport()->width() / 2 - fixed, 0);
    const QFontMetrics metrics(grdReport->font());
    // Room is given out from left to right. With a viewport of 600 and bases of 80 and 60, room is
    // 300 - 140 = 160. A first text needing 200 takes 120 of it; a second needing 150 asks for 90
    // and gets the remaining 40, so the fixed columns end at 200 + 100 = 300, half the window.
    for (int c = 0; c < (all ? count : std::min(count, g.FixedCols)); ++c) {
        int width = m_baseWidths[size_t(c)];
        // A column of width 0 is meant to be invisible and is not widened.
        if (c < g.FixedCols && width > 0 && room > 0) {
            const std::string *longest = nullptr;
            for (int r = 0; r < g.GetRowCount(); ++r)
                if (!longest || g.GetText(c, r).size() > longest->size())
                    longest = &g.GetText(c, r);
            if (longest && !longest->empty()) {
                const int text =
                    metrics.horizontalAdvance(QString::fromStdString(*longest)) + metrics.averageCharWidth() + 4;
                const int extra = std::clamp(text - width, 0, room);
                width += extra;
                room -= extra;
            }
        }
        // Remembered before the grid is written, so the next call recognises this width as fitted
        // and not as a new base.
        m_fittedWidths[size_t(c)] = width;
        if (width != g.GetColWidth(c))
            Core.Grid.SetColWidth(c, width);
        SetColumnWidth(c, width);
    }
    // At least 1, as it divides below. A viewport 370 high with rows of 18 gives 20 whole rows,
    // less one fixed row 19; a partly visible row does not count.
    const int rowHeight = std::max(grdReport->verticalHeader()->defaultSectionSize(), 1);
    Core.SetVisibleExtent(grdReport->viewport()->height() / rowHeight - g.FixedRows, grdReport->viewport()->width());
}

// Changes the views alone; the caller writes the core's grid. Table and frozen views need equal
// widths, or the overlaid columns would drift apart.
void TReportFrame::SetColumnWidth(int col, int width)
{
    grdReport->setColumnWidth(col, width);
    for (QTableView *view : m_frozen)
        view->setColumnWidth(col, width);
}

void TReportFrame::UpdateFrozen()
{
    PlaceFrozenViews(*grdReport, m_frozen, Core.Grid.FixedRows, Core.Grid.FixedCols);
}

void TReportFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateFrozen();
}

// Lefts are viewport coordinates, so columns scrolled out to the left have negative ones. Hidden
// columns keep their place in the list with width 0, so list index and column number stay equal.
St_GridColumns ViewColumns(const QTableView &view, int count)
{
    St_GridColumns columns;
    for (int c = 0; c < count; ++c) {
        columns.Lefts.push_back(view.columnViewportPosition(c));
        columns.Widths.push_back(view.isColumnHidden(c) ? 0 : view.columnWidth(c));
    }
    return columns;
}

// Null means that the object is not a grid viewport. The test of each view covers events that
// arrive after the filter is installed but before MakeFrozenViews has returned.
QTableView *TReportFrame::ViewOf(QObject *viewport) const
{
    if (viewport == grdReport->viewport())
        return grdReport;
    for (QTableView *view : m_frozen)
        if (view && viewport == view->viewport())
            return view;
    return nullptr;
}

// The selection becomes its bounding rectangle, which loses nothing because the views allow
// contiguous selections only. With nothing selected the core keeps its former rectangle; an
// invalid current index likewise leaves its current cell.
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
    // CopySelection works on the core's selection, which does not follow the view by itself.
    TakeSelection();
    QApplication::clipboard()->setText(QString::fromStdString(Core.CopySelection()));
}

void TReportFrame::SaveReportClick()
{
    static const QString xls = "Excel File, tab-separated text (*.xls)";
    static const QString txt = "Text File (*.txt)";
    // A default name with its own ".txt" keeps it and starts with the text filter.
    QString name = QString::fromStdString(Core.GetDefaultFileName());
    // Without this test a default name such as "run.txt" would be offered as "run.txt.xls".
    const bool text = name.endsWith(".txt", Qt::CaseInsensitive);
    QString filter = text ? txt : xls;
    QString path = QFileDialog::getSaveFileName(this, "Save Report to File", text ? name : name + ".xls",
                                                xls + ";;" + txt, &filter);
    if (path.isEmpty())
        return;
    // The filter chosen in the dialog decides: "run1" with the text filter becomes "run1.txt". A
    // path that already contains a dot is kept as typed.
    const QString extension = filter == txt ? ".txt" : ".xls";
    if (!path.endsWith(extension, Qt::CaseInsensitive) && !path.contains('.'))
        path += extension;
    std::string error;
    if (!Core.SaveReport(path.toStdString(), error))
        ShowError("The report could not be saved to " + path.toStdString() + ": " + error);
}

void TReportFrame::SettingsClick()
{
    // A negative answer leaves report and view as they are; 0 and positive answers both update,
    // and differ in the last argument of UpdateReport.
    const int r = EditSettings();
    if (r < 0)
        return;
    TakeSelection();
    Core.UpdateReport(false, r == 0);
    ShowGrid();
}

void TReportFrame::SortClick(bool ascending)
{
    // The two actions are in no exclusive group, so a click toggles one alone; setting both
    // restores exactly one tick, also when the ticked one is clicked again.
    Ascend1->setChecked(ascending);
    Decend1->setChecked(!ascending);
    // Hands the core the cell the menu was opened on, before the report is rebuilt.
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
    // Sorting from the menu is offered for horizontal reports only.
    Sort1->setEnabled(!vertical);
    TakeSelection();
}

// Empty here. A double click, Return and Enter lead to it, each after TakeSelection, so the core's
// current cell is up to date.
void TReportFrame::CellDoubleClicked() {}

void TReportFrame::CellMouseUp(Qt::KeyboardModifiers) {}

// Returning true consumes an event before the watched widget sees it; false lets the table's usual
// handling follow.
bool TReportFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdReport && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            TakeSelection();
            CellDoubleClicked();
            return true;
        }
        static constexpr std::pair<int, int> arrows[] = {
            {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 3}, {Qt::Key_Down, 4}};
        // Alt with an arrow goes to MoveCell as direction 1 to 4 for left, right, up and down.
        // Plain arrows, and those with Shift, stay with the table.
        if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ShiftModifier))
            for (const auto &[code, direction] : arrows)
                if (key->key() == code) {
                    MoveCell(direction);
                    return true;
                }
        return false;
    }
    QTableView *view = ViewOf(watched);
    if (!view)
        return false;
    const ClReportGrid &g = Core.Grid;
    QItemSelectionModel *selection = grdReport->selectionModel();
    switch (event->type()) {
    case QEvent::Show: UpdateFrozen(); return false;
    case QEvent::Resize:
        // The frozen views are resized by UpdateFrozen itself, so reacting to their events would
        // start the work over again.
        if (view == grdReport) {
            FitHeaderColumns(false);
            UpdateFrozen();
        }
        return false;
    case QEvent::MouseMove: {
        const QPoint mouse = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_mouseIndex = view->indexAt(mouse);
        // During a drag m_resizeView stays the view where it began, so the column positions keep
        // referring to the same viewport as the mouse.
        const bool dragging = m_columnResize.Dragging();
        if (!dragging)
            m_resizeView = view;
        int width = 0;
        if (m_columnResize.MouseMove(mouse.x(), ViewColumns(*m_resizeView, g.GetColCount()), width)) {
            // The fitted width is left as it was; the difference tells FitHeaderColumns that this
            // width is the user's.
            Core.Grid.SetColWidth(m_columnResize.Column(), width);
            SetColumnWidth(m_columnResize.Column(), width);
            UpdateFrozen();
        }
        view->viewport()->setCursor(m_columnResize.ShowsSplitCursor() ? Qt::SplitHCursor : Qt::ArrowCursor);
        // Consumed while dragging, so that the table does not extend its selection with the mouse.
        return dragging;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Comes before the cell tests, because the edge of a column also lies within a cell.
        if (mouse->button() == Qt::LeftButton && m_columnResize.MouseDown())
            return true;
        const QModelIndex at = view->indexAt(mouse->position().toPoint());
        if (!at.isValid())
            return false;
        const int row = at.row(), col = at.column();
        // Selects the column's data without its header: with 1 header row and 10 rows, rows 1 to
        // 9. The first data cell becomes current. The next branch does the same for a row.
        if (row < Core.HeaderRows && col >= Core.HeaderCols) {
            selection->select(
                QItemSelection(m_model->index(Core.HeaderRows, col), m_model->index(g.GetRowCount() - 1, col)),
                QItemSelectionModel::ClearAndSelect);
            selection->setCurrentIndex(m_model->index(Core.HeaderRows, col), QItemSelectionModel::NoUpdate);
            return true;
        }
        if (col < Core.HeaderCols && row >= Core.HeaderRows) {
            selection->select(
                QItemSelection(m_model->index(row, Core.HeaderCols), m_model->index(row, g.GetColCount() - 1)),
                QItemSelectionModel::ClearAndSelect);
            selection->setCurrentIndex(m_model->index(row, Core.HeaderCols), QItemSelectionModel::NoUpdate);
            return true;
        }
        // The corner belongs to no single row or column; the press is swallowed and the selection
        // stays.
        if (row < Core.HeaderRows && col < Core.HeaderCols)
            return true;
        if (mouse->button() == Qt::RightButton) {
            // A right click inside the selection keeps it, so the menu acts on the whole block;
            // outside, it selects the clicked cell first.
            if (!selection->isSelected(at))
                selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Ends a drag even when the button is released outside the cells.
        m_columnResize.MouseUp();
        const QModelIndex at = view->indexAt(mouse->position().toPoint());
        if (at.isValid()) {
            TakeSelection();
            // Written after TakeSelection, which sends the view's current cell; after dragging out
            // a block, the cell under the mouse can be another one.
            Core.CurrentCol = at.column();
            Core.CurrentRow = at.row();
            CellMouseUp(mouse->modifiers());
        }
        return false;
    }
    default: return false;
    }
}
