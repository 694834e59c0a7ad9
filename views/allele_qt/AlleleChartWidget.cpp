/*
 * Draws an allele chart with its overlays and peak table in Qt, and turns mouse, key and table
 * events into the frame's edit commands. The constructor builds the widgets and the menu, then
 * BindEvents hooks up the chart model and the table. On each paint BuildOverlay gives a display
 * list, which PaintOverlay draws in batches, and a bottom margin, which is applied later through
 * the event loop. m_fillingTable keeps changes the code makes to the table from coming back as
 * user selections, while m_ranging and m_popupAllowed carry the state of a mouse press to its move
 * and release.
 */
#include "views/allele_qt/AlleleChartWidget.h"

#include "model/sample/Sample.h"
#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/ReportFrame.h"
#include "settings/FragConfig.h"
#include "views/alleleedit/AlleleEditCommands.h"
#include "views/chart/ChartModel.h"
#include "views/chart/ChartRaster.h"
#include "views/ui/SampleChartWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStaticText>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Measuring (MetricsOf) and painting (PaintOverlay) both take their font from here, so that
// measured widths fit the drawn text.
QFont FontOf(int pointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    return font;
}

// Null when no report is current or the current one is of another kind, so callers test the
// result.
TAlleleReportFrame *AlleleReport() { return dynamic_cast<TAlleleReportFrame *>(CurrentReportFrame); }

// The laid-out captions by point size: labels repeat from paint to paint.
const QStaticText &CaptionText(const std::string &caption, int pointSize)
{
    static std::map<std::pair<int, std::string>, QStaticText> cache;
    // The cache is emptied before the lookup, not after it, so the reference returned below stays
    // valid until a later call empties the cache again.
    if (cache.size() > 4096)
        cache.clear();
    auto [found, added] = cache.try_emplace({pointSize, caption});
    if (added) {
        found->second.setTextFormat(Qt::PlainText);
        found->second.setText(QString::fromStdString(caption));
        found->second.setPerformanceHint(QStaticText::AggressiveCaching);
    }
    return found->second;
}

} // namespace

const QFontMetrics &ClQtTextMetrics::MetricsOf(int pointSize) const
{
    // The map never moves its nodes, so a returned reference survives later insertions.
    // QFontMetrics has no default constructor, which rules out operator[] here.
    auto found = m_metrics.find(pointSize);
    if (found == m_metrics.end())
        found = m_metrics.emplace(pointSize, QFontMetrics(FontOf(pointSize))).first;
    return found->second;
}

int ClQtTextMetrics::TextWidth(const std::string &text, int pointSize) const
{
    if (m_widths.size() > 4096)
        m_widths.clear();
    // The 0 is only a placeholder: a new entry is measured at once, a known one is returned
    // without touching the font metrics.
    auto [found, added] = m_widths.try_emplace({pointSize, text}, 0);
    if (added)
        found->second = MetricsOf(pointSize).horizontalAdvance(QString::fromStdString(text));
    return found->second;
}

int ClQtTextMetrics::TextHeight(const std::string &, int pointSize) const { return MetricsOf(pointSize).height(); }

void PaintOverlay(QPainter &painter, const TOverlayList &items)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    int fontSize = 0;
    // Lines of one pen are drawn together, and so are filled rectangles of
    // one colour that follow each other; the pen changes only when it must.
    // Solid lines and fills go straight into the pixels where the painter
    // allows it (the bins alone are hundreds of small items).
    QPen current(Qt::NoPen);
    std::vector<QLine> lines;
    std::vector<QLineF> directLines;
    std::vector<QRect> fills;
    QColor fillColour;
    // Draws the pending rectangles in fillColour. At most one of the two batches, fills or lines,
    // is pending at a time, because usePen empties the fills and fill empties the lines; this
    // keeps the items in list order on the screen.
    auto flushFills = [&] {
        if (fills.empty())
            return;
        if (!FillRectsDirect(painter, fills.data(), fills.size(), fillColour)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fillColour);
            painter.drawRects(fills.data(), int(fills.size()));
            // The painter's pen must match current again, since usePen skips setPen when the
            // wanted pen equals current.
            painter.setPen(current);
            painter.setBrush(Qt::NoBrush);
        }
        fills.clear();
    };
    // Solid lines across or down go into the pixels directly (one colour: the
    // order within the batch does not show); slanted ones stay the painter's.
    auto flushLines = [&] {
        if (lines.empty())
            return;
        if (current.style() == Qt::SolidLine) {
            // Moves the lines across or down to the front; the iterator returned marks the first
            // slanted one. If the direct drawing declines, nothing is erased and the painter draws
            // the whole batch below.
            const auto slanted = std::partition(lines.begin(), lines.end(), [&](const QLine &line) {
                return line.x1() == line.x2() || line.y1() == line.y2();
            });
            directLines.assign(lines.begin(), slanted);
            if (DrawLinesDirect(painter, directLines.data(), directLines.size(), current.color(), false))
                lines.erase(lines.begin(), slanted);
        }
        if (!lines.empty())
            painter.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    };
    auto flush = [&] {
        flushFills();
        flushLines();
    };
    // Must run before lines are added: it draws the waiting lines with the old pen before it
    // switches. The starting style NoPen matches neither solid nor dotted, so the first call sets
    // a pen in any case.
    auto usePen = [&](const QColor &colour, Qt::PenStyle style = Qt::SolidLine) {
        flushFills();
        if (current.style() == style && current.color() == colour && current.widthF() == 1.0)
            return;
        flushLines();
        current = QPen(colour, 1, style);
        painter.setPen(current);
    };
    auto fill = [&](const QRect &r, const QColor &colour) {
        flushLines();
        // Waiting fills still belong to the old colour, so they are drawn before fillColour
        // changes. Two red rectangles and then a blue one give one batch of two and one of one.
        if (colour != fillColour)
            flushFills();
        fillColour = colour;
        fills.push_back(r);
    };
    for (const St_OverlayItem &item : items) {
        const QColor pen = ToQColor(item.Pen);
        switch (item.Kind) {
        case St_OverlayItem::Rect: {
            // X2 and Y2 lie just outside the fill, as QRect counts its corner points as inside: X1
            // = 10 and X2 = 20 fill the columns 10 to 19. The frame below adds the width of 10 to
            // the left edge and so runs from 10 to 20.
            const QRect r(QPoint(item.X1, item.Y1), QPoint(item.X2 - 1, item.Y2 - 1));
            if (item.Filled)
                fill(r, ToQColor(item.Fill));
            if (item.Framed) {
                // The outline drawRect would stroke, as lines of the pen's batch.
                usePen(pen);
                const int x1 = r.left(), y1 = r.top(), x2 = r.left() + r.width(), y2 = r.top() + r.height();
                lines.emplace_back(x1, y1, x2, y1);
                lines.emplace_back(x1, y2, x2, y2);
                lines.emplace_back(x1, y1, x1, y2);
                lines.emplace_back(x2, y1, x2, y2);
            }
            break;
        }
        case St_OverlayItem::Line:
            usePen(pen, item.Dotted ? Qt::DotLine : Qt::SolidLine);
            lines.emplace_back(item.X1, item.Y1, item.X2, item.Y2);
            break;
        case St_OverlayItem::Hatch: {
            // Earlier lines must be drawn before the clip is set, or they would be cut to the
            // hatch area. It also leaves the vector empty for the diagonals.
            flush();
            // Set outside the save and restore pair, so that the pen is still the painter's after
            // the restore and agrees with current.
            usePen(pen);
            painter.save();
            // The diagonals rise to the right, 4 pixels apart, and start one height left of the
            // area so that its upper left corner is covered too. For an area from 0,0 to 8,8 they
            // start at x = -8, -4, 0 and 4, each ending 8 pixels further right at the top; the
            // clip cuts off what sticks out.
            painter.setClipRect(QRect(QPoint(item.X1, item.Y1), QPoint(item.X2, item.Y2)));
            // Clipped diagonals: the painter's own lines.
            for (int x = item.X1 - (item.Y2 - item.Y1); x < item.X2; x += 4)
                lines.emplace_back(x, item.Y2, x + (item.Y2 - item.Y1), item.Y1);
            painter.drawLines(lines.data(), int(lines.size()));
            // Without this the diagonals would be drawn a second time, unclipped, by the next
            // flush.
            lines.clear();
            painter.restore();
            break;
        }
        case St_OverlayItem::Text: {
            // The caption is drawn at once, so everything listed before it must already be on the
            // picture to lie under it.
            flush();
            usePen(pen);
            if (item.PointSize != fontSize) {
                fontSize = item.PointSize;
                painter.setFont(FontOf(fontSize));
            }
            painter.drawStaticText(QPoint(item.X1, item.Y1), CaptionText(item.Caption, fontSize));
            break;
        }
        case St_OverlayItem::Triangle: {
            flush();
            // The second and third point share Y2, so the side between them is level and the first
            // point is the tip.
            const QPoint points[3] = {{item.X1, item.Y1}, {item.X2, item.Y2}, {item.X3, item.Y2}};
            usePen(pen);
            painter.setBrush(ToQColor(item.Fill));
            painter.drawPolygon(points, 3);
            break;
        }
        }
    }
    // The last batch is still waiting here and needs the pen and render hint that restore takes
    // away.
    flush();
    painter.restore();
}

// Bases are built in the order of the class declaration, so the holder is complete before the
// frame receives HeldSurface. The child widgets have this widget or one of its children as parent,
// and Qt deletes them with it.
TAlleleChartWidget::TAlleleChartWidget(QWidget *parent)
    : QWidget(parent), ClChartHolder(this), TAlleleChartFrame(HeldSurface)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QFrame(this);
    m_title = title;
    title->setObjectName("pnlTitle");
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Sunken);
    title->setFixedHeight(18);
    title->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(title);
    bar->setContentsMargins(2, 0, 0, 0);
    m_file = new QLabel(title);
    m_mouse = new QLabel(title);
    m_mouse->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_reserved = new QWidget(title);
    m_reserved->setFixedWidth(33);
    bar->addWidget(m_file, 1);
    bar->addWidget(m_mouse, 1);
    bar->addWidget(m_reserved);
    layout->addWidget(title);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setHandleWidth(2);
    m_splitter->setChildrenCollapsible(true);
    // The chart goes in first and the table second: ApplyTableLayout, SetChartHeight and
    // GetChartHeight rely on index 0 being the chart.
    m_splitter->addWidget(ChartWidget);
    m_table = new QTableWidget(m_splitter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(18);
    // Makes the table emit customContextMenuRequested, which BindEvents answers with the edit
    // menu.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_splitter->addWidget(m_table);
    layout->addWidget(m_splitter, 1);

    SetUpTraceChart(*ChartWidget);
    ClChartModel &m = ChartWidget->Model();
    m.SetMarginTop(0);
    m.SetMarginBottom(8);
    m.TopAxis().SetVisible(true);
    // Room for the marker boxes above the axis labels.
    m.TopAxis().SetLabelSize(34);
    m.TopAxis().SetLabelSeparation(40);
    m.BottomAxis().SetVisible(false);
    m.LeftAxis().SetLabelSeparation(50);
    // Resizes and key presses of the chart widget reach this class only through eventFilter.
    ChartWidget->installEventFilter(this);

    m_menu = new QMenu(this);
    // The captions given here are also the keys by which EditMenu finds the actions, so a changed
    // caption has to be changed there as well. Without keys the action gets an empty shortcut.
    auto add = [this](const char *caption, auto handler, QKeySequence keys = {}) {
        QAction *action = m_menu->addAction(caption, this, handler);
        action->setShortcut(keys);
        return action;
    };
    add("Edit Allele", [this] { EditAlleleClick(); });
    add("Edit Comments", [this] { EditCommentsClick(); });
    m_menu->addSeparator();
    // Inserts at the x of the last press in the chart, as the pointer has moved on to the menu by
    // the time the item is chosen.
    add("Insert Allele", [this] { InsertAlleleClick(m_lastPressX); });
    add("Delete", [this] { DeleteClick(); }, QKeySequence(Qt::Key_Delete));
    add("Undelete", [this] { UndeleteClick(); }, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    m_menu->addSeparator();
    add("Confirm", [this] { ConfirmClick(); }, QKeySequence(Qt::CTRL | Qt::Key_M));
    add("Unconfirm", [this] { UnconfirmClick(); }, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    add("Confirm All", [this] { ConfirmAllClick(); });
    add("Unconfirm All", [this] { UnconfirmAllClick(); });
    m_menu->addSeparator();
    QMenu *columns = m_menu->addMenu("Show Columns");
    std::vector<std::string> titles;
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    // The index counts the titles without the "No." column that FillTable puts in front, so that
    // column has no item here and cannot be switched off.
    for (size_t i = 0; i < titles.size(); ++i) {
        QAction *item = columns->addAction(QString::fromStdString(titles[i]));
        item->setCheckable(true);
        item->setChecked(PeakTableColumnVisible[i]);
        connect(item, &QAction::triggered, this, [this, i] { ToggleColumn(int(i)); });
    }
    add("Copy Table", [this] { QApplication::clipboard()->setText(QString::fromStdString(CopyTableText())); },
        QKeySequence(Qt::CTRL | Qt::Key_C));
    add("View History...", [this] { ViewHistoryClick(); });
    BindEvents();
    SetTableMode(0);
    TitleChanged();
}

void TAlleleChartWidget::BindEvents()
{
    ClChartModel &m = ChartWidget->Model();
    m.OnScroll = [this] { ChartScrolled(); };
    m.OnZoom = [this] { ChartScrolled(); };
    m.OnUndoZoom = [this] { ChartZoomUndone(this); };
    // Runs while the chart is being painted, so a changed margin is queued rather than set at
    // once. The tolerance ends the cycle: a needed margin of 42 against 8 queues an update, and
    // the next paint finds 42 against 42 and queues nothing. A margin left at -1 means that no
    // value was given.
    m.OnBeforeDrawAxes = [this](QPainter &painter) {
        double margin = -1;
        const TOverlayList items = BuildOverlay(m_metrics, margin);
        PaintOverlay(painter, items);
        if (margin >= 0 && std::abs(margin - ChartWidget->Model().GetMarginBottom()) > 0.01)
            QMetaObject::invokeMethod(this, [this] { UpdateLabelMargin(); }, Qt::QueuedConnection);
    };
    m.OnMouseDown = [this](St_ChartMouseEvent &e) {
        ChartMouseDown(e.X, e.Y);
        m_pressX = e.X;
        m_pressY = e.Y;
        m_lastPressX = e.X;
        // Stays false for presses beside the plot and for Ctrl drags, so their release cannot open
        // the menu.
        m_popupAllowed = false;
        // Beside the plot (axes, allele labels) a press selects nothing.
        if (!InPlot(e.X, e.Y))
            return;
        // Ctrl with the left button starts a range drag; CancelDefault keeps the chart's own
        // handling of the press out of it. The move and release handlers take over through
        // m_ranging.
        if (e.Button == Qt::LeftButton && (e.Modifiers & Qt::ControlModifier)) {
            m_ranging = true;
            ClearRangeSelection();
            e.CancelDefault = true;
            return;
        }
        // A right press leaves an existing range alone, and returns below before PressAt, so that
        // the menu opens with the range still in place.
        if (e.Button != Qt::RightButton && HasRangeSelection()) {
            ClearRangeSelection();
            RepaintChart();
        }
        m_popupAllowed = true;
        if (e.Button == Qt::RightButton && HasRangeSelection())
            return;
        const bool hit = PressAt(e.X, e.Y);
        // Shift with the left button inserts an allele only where PressAt hit nothing; on a hit
        // the press just counts as a selection.
        if (!hit && e.Button == Qt::LeftButton && (e.Modifiers & Qt::ShiftModifier)) {
            e.CancelDefault = true;
            InsertAlleleClick(e.X);
        }
    };
    m.OnMouseMove = [this](St_ChartMouseEvent &e) {
        ChartMouseMove(e.X, e.Y);
        if (m_ranging) {
            // The ends are passed in the order of the drag, so a drag to the left from 120 to 80
            // passes 120 first.
            SetRangeSelection(m_pressX, e.X);
            ChartWidget->RepaintChart();
        }
    };
    m.OnMouseUp = [this](St_ChartMouseEvent &e) {
        // Asked before the base handler, which ends the press.
        const bool click = IsClick(e.X, e.Y);
        ChartMouseUp();
        if (m_ranging) {
            m_ranging = false;
            SetRangeSelection(m_pressX, e.X);
            ChartWidget->RepaintChart();
        }
        // Four conditions open the menu: the right button, a release that still counts as a click,
        // a press that allowed it, and a menu not switched off by EnableEditMenu.
        if (e.Button == Qt::RightButton && click && m_popupAllowed && m_editMenuEnabled)
            EditMenu()->popup(ChartWidget->mapToGlobal(QPoint(e.X, e.Y)));
    };
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        // Set while FillTable or TableSelectionChanged works on the table; without this test their
        // changes would call SelectRow as if the user had clicked.
        if (m_fillingTable)
            return;
        const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
        SelectRow(ranges.isEmpty() ? -1 : ranges.front().topRow());
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { EditAlleleClick(); });
    connect(m_table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { EditMenu()->popup(m_table->viewport()->mapToGlobal(at)); });
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int, int) {
        if (OnSplitterMoved)
            OnSplitterMoved(this);
    });
}

void TAlleleChartWidget::UpdateLabelMargin()
{
    // Builds the overlay only for the margin it reports; the display list is dropped. Since the
    // margin is measured afresh, a queued call that comes late still uses the current state.
    double margin = -1;
    BuildOverlay(m_metrics, margin);
    if (margin >= 0 && std::abs(margin - ChartWidget->Model().GetMarginBottom()) > 0.01)
        ChartWidget->Model().SetMarginBottom(margin);
}

QImage TAlleleChartWidget::RenderChartImage(QSize size)
{
    // A hidden frame lays nothing out and sends no resize: the chart takes the
    // picture's size itself.
    ChartWidget->resize(size);
    ChartWidget->Model().SetBounds(QRect(QPoint(0, 0), size));
    // Has to follow SetBounds, because the margin is worked out for the bounds the chart has at
    // this moment. The chart widget keeps the new size after the call.
    UpdateLabelMargin();
    return ChartWidget->RenderImage(size);
}

// The one menu object is shared by chart and table, so its state is refreshed on every call,
// before the caller opens it. Items not named below, such as "Confirm All", keep the state they
// have.
QMenu *TAlleleChartWidget::EditMenu()
{
    const St_MenuState state = MenuState();
    const QList<QAction *> actions = m_menu->actions();
    auto find = [&](const char *caption) -> QAction * {
        for (QAction *a : actions)
            if (a->text() == caption)
                return a;
        return nullptr;
    };
    find("Edit Allele")->setEnabled(state.EditAllele);
    find("Edit Comments")->setEnabled(state.EditComments);
    find("Insert Allele")->setEnabled(state.InsertAllele);
    find("Delete")->setEnabled(state.Delete);
    find("Undelete")->setEnabled(state.Undelete);
    find("Confirm")->setEnabled(state.Confirm);
    find("Unconfirm")->setEnabled(state.Unconfirm);
    // The submenu is found like a plain item, since its own action carries its title as text.
    find("Show Columns")->setVisible(state.TableItems);
    find("Copy Table")->setVisible(state.TableItems);
    return m_menu;
}

void TAlleleChartWidget::EnableEditMenu(bool enable) { m_editMenuEnabled = enable; }

QString TAlleleChartWidget::TitleText() const { return m_file->text(); }

void TAlleleChartWidget::TitleChanged()
{
    QString text = QString::fromStdString(FileTitle());
    QColor colour = Qt::black;
    // Both special titles read the sample's name, so without a sample the plain file title in
    // black is used whatever the kind.
    if (GetSample() && TitleSuffixKind() == 1) {
        text = QString::fromStdString(GetSample()->GetDisplayName(true)) + " -- Allelic Ladder";
        colour = Qt::blue;
    } else if (GetSample() && TitleSuffixKind() == 2) {
        text = QString::fromStdString(GetSample()->GetDisplayName(true)) + " -- Call Size Failed";
        colour = Qt::red;
    }
    m_file->setText(text);
    m_file->setToolTip(text);
    QPalette labels = m_file->palette();
    labels.setColor(QPalette::WindowText, colour);
    m_file->setPalette(labels);
    m_mouse->setText(QString::fromStdString(MouseText()));
    QWidget *title = m_file->parentWidget();
    QPalette p = title->palette();
    // The Window colour shows because the title bar was set to fill its own background in the
    // constructor.
    p.setColor(QPalette::Window, IsActive() ? QColor(185, 209, 234) : QApplication::palette().color(QPalette::Button));
    title->setPalette(p);
}

int TAlleleChartWidget::ChartPixelHeight() const { return ChartWidget->height(); }

void TAlleleChartWidget::PeakTableChanged()
{
    // The columns must exist before widths and hiding can be applied to them, hence filling first.
    FillTable();
    ApplyColumnVisibility();
}

void TAlleleChartWidget::FillTable()
{
    m_fillingTable = true;
    std::vector<std::string> titles;
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    QStringList headers{"No."};
    for (const std::string &t : titles)
        headers << QString::fromStdString(t);
    m_table->setColumnCount(int(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    const auto &rows = Rows();
    m_table->setRowCount(int(rows.size()));
    const bool history = FragConfig.DoDataEditHistoryRecord;
    const St_PeakEditLog log = PeakEditLog();
    for (int r = 0; r < int(rows.size()); ++r) {
        const St_RowInfo &row = rows[size_t(r)];
        // The history is looked up only when recording is on and both the row's peak and the
        // sample exist; otherwise the row counts as unedited.
        const St_AlleleEditHistory *records =
            history && row.Peak && GetSample() ? AllelePeakHistory(*GetSample(), log, *row.Peak) : nullptr;
        const bool edited = records && records->GetCount() > 0;
        for (int c = 0; c <= int(row.Cells.size()); ++c) {
            // Column 0 holds the caption and column c the cell c - 1, so a row with three cells
            // fills columns 0 to 3. The table owns the item once setItem has taken it and deletes
            // the one it replaces.
            auto *item = new QTableWidgetItem(QString::fromStdString(c == 0 ? row.Caption : row.Cells[size_t(c - 1)]));
            // Caption and first cell share the first colour. A row either has no colours, which
            // gives 0, or needs one for each cell.
            const TColorValue colour = row.Colours.empty() ? 0 : row.Colours[size_t(c == 0 ? 0 : c - 1)];
            item->setForeground(ToQColor(colour));
            if (edited)
                item->setBackground(QColor(240, 145, 121));
            m_table->setItem(r, c, item);
        }
    }
    m_fillingTable = false;
}

void TAlleleChartWidget::ApplyColumnVisibility()
{
    m_table->setColumnWidth(0, 30);
    const std::vector<int> widths = ColumnWidths();
    for (size_t i = 0; i < widths.size(); ++i) {
        // The + 1 steps over the "No." column. A width of 0 stands for a hidden column.
        m_table->setColumnHidden(int(i) + 1, widths[i] == 0);
        if (widths[i] > 0)
            m_table->setColumnWidth(int(i) + 1, widths[i]);
    }
}

void TAlleleChartWidget::TableSelectionChanged(int row)
{
    // The row is selected on behalf of the frame; the flag keeps itemSelectionChanged from sending
    // it back to SelectRow.
    m_fillingTable = true;
    if (row < 0)
        m_table->clearSelection();
    else {
        m_table->selectRow(row);
        m_table->scrollToItem(m_table->item(row, 0));
    }
    m_fillingTable = false;
}

// Mode 0 gives the chart all the height, mode 1 splits it, and other values give it to the table.
// The handle can be dragged only in mode 1. The 2 is the handle width set in the constructor: a
// height of 401 gives the chart 199 and leaves 202 for the table.
void TAlleleChartWidget::ApplyTableLayout(int mode)
{
    const int h = m_splitter->height();
    m_splitter->handle(1)->setEnabled(mode == 1);
    if (mode == 0)
        m_splitter->setSizes({h, 0});
    else if (mode == 1)
        m_splitter->setSizes({(h - 2) / 2, h - (h - 2) / 2});
    else
        m_splitter->setSizes({0, h});
}

void TAlleleChartWidget::SetChartHeight(int height)
{
    const int h = m_splitter->height();
    // The table gets what is left, 200 for a chart of 300 in a splitter of 500, and never a
    // negative size when the chart asks for more than there is.
    m_splitter->setSizes({height, std::max(0, h - height)});
}

int TAlleleChartWidget::GetChartHeight() const { return m_splitter->sizes().value(0); }

void TAlleleChartWidget::LocateInReport(St_AllelePeak *peak)
{
    if (TAlleleReportFrame *report = AlleleReport())
        report->FollowViewer(GetSample(), peak);
}

void TAlleleChartWidget::LocateSiteInReport(St_PeakSite *site)
{
    if (TAlleleReportFrame *report = AlleleReport())
        report->FollowViewerSite(GetSample(), site);
}

void TAlleleChartWidget::SetActive(bool active)
{
    // The base class switches the state first; only then does the report follow, with a null peak
    // because just the sample is given.
    TAlleleChartFrame::SetActive(active);
    if (active && GetSample())
        if (TAlleleReportFrame *report = AlleleReport())
            report->FollowViewer(GetSample(), nullptr);
}

bool TAlleleChartWidget::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete) {
        if (modifiers & Qt::ShiftModifier)
            UndeleteClick();
        else
            DeleteClick();
        return true;
    }
    if (key == Qt::Key_M && (modifiers & Qt::ControlModifier)) {
        ConfirmClick();
        return true;
    }
    return false;
}

bool TAlleleChartWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ChartWidget && event->type() == QEvent::Resize) {
        // The order matters: the margin is measured for the new bounds, and the automatic scaling
        // then works with the margin already settled.
        ChartWidget->Model().SetBounds(QRect(QPoint(0, 0), static_cast<QResizeEvent *>(event)->size()));
        UpdateLabelMargin();
        if (GetAutoY() || GetAutoYByAllele())
            AutoScaleY();
    }
    if (watched == ChartWidget && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key that was taken stops here and does not reach the chart. Other keys, and the resize
        // above, go on to the base filter, so the chart still handles them itself.
        if (HandleKey(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TAlleleChartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetTableMode(-1);
}
