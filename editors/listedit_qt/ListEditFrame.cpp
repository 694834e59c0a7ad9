/*
 * Shows the list editor's rules in a Qt table: the frame acts as the grid the rules drive, and a
 * line edit on the table's viewport acts as their cell editor. Table signals and filtered mouse,
 * wheel, key and focus events are translated into calls on the rules, which answer by calling back
 * the grid and edit functions here. The rules count the header row and name column as 0 while the
 * table leaves both out, so positions shift by one at each crossing. A syncing flag keeps the
 * frame's own changes to the table from coming back as user moves. Painting runs from the
 * delegate, header view and corner button into the frame, which asks the rules for style and text.
 */
#include "editors/listedit_qt/ListEditFrame.h"

#include "platform/widgets_qt/MSGEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace {
// The red byte is the highest: 0xA6CAF0 gives red 166, green 202 and blue 240.
QColor ToQColor(uint32_t rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Inverse of ToQColor; an alpha value in the colour is dropped.
uint32_t FromQColor(const QColor &color)
{
    return static_cast<uint32_t>((color.red() << 16) | (color.green() << 8) | color.blue());
}

// Shift+Tab reaches Qt as Key_Backtab, so both codes become Tab here and eventFilter supplies the
// shift state separately. Keys without a navigation meaning become Other.
LEKey ToKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return LEKey::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return LEKey::Tab;
    case Qt::Key_Left:
        return LEKey::Left;
    case Qt::Key_Right:
        return LEKey::Right;
    case Qt::Key_Up:
        return LEKey::Up;
    case Qt::Key_Down:
        return LEKey::Down;
    case Qt::Key_PageUp:
        return LEKey::PageUp;
    case Qt::Key_PageDown:
        return LEKey::PageDown;
    case Qt::Key_Home:
        return LEKey::Home;
    case Qt::Key_End:
        return LEKey::End;
    default:
        return LEKey::Other;
    }
}

LEButton ToButton(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return LEButton::Left;
    return button == Qt::RightButton ? LEButton::Right : LEButton::Other;
}

// Draws a cell's text moved in by the column's indent, clipped, centred with alignment 2 when narrower.
void DrawCellText(QPainter &painter, const St_LEColumn *column, const QRect &rect, const std::string &text)
{
    // A 100 pixel wide cell with indent 5 leaves 94 pixels for text: 5 go on the left and 1 on the
    // right. A null column uses the same indent of 5.
    const QRect textRect = rect.adjusted(column ? column->indent : 5, 1, -1, -1);
    const QString shown = QString::fromStdString(text);
    int flags = Qt::AlignLeft | Qt::AlignTop;
    // Text too wide for the cell stays left aligned, so its beginning remains readable; centring
    // it would cut off both ends.
    if (column && column->alignment == 2 && painter.fontMetrics().horizontalAdvance(shown) < textRect.width())
        flags = Qt::AlignHCenter | Qt::AlignTop;
    // The clip stays set on the painter afterwards, so a caller that goes on using the painter
    // must save and restore it around this call.
    painter.setClipRect(textRect);
    painter.drawText(textRect, flags, shown);
}

// The header row: the header's own section painting, then the frame's caption.
class ClHeaderView : public QHeaderView {
public:
    explicit ClHeaderView(TListEditFrame &frame) : QHeaderView(Qt::Horizontal), m_frame(frame) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        // The second save and restore pair keeps the caption's clip and pen from affecting the
        // sections painted next with the same painter.
        painter->save();
        // Logical section 0 is grid column 1, because the name column is not a section of this
        // header.
        m_frame.m_StringGridDrawHeader(*painter, logicalIndex + 1, rect);
        painter->restore();
    }

private:
    TListEditFrame &m_frame;
};

// Data cells are painted by the frame.
class ClCellDelegate : public QStyledItemDelegate {
public:
    // The frame is made the parent because setItemDelegate does not take ownership of the
    // delegate.
    explicit ClCellDelegate(TListEditFrame &frame) : QStyledItemDelegate(&frame), m_frame(frame) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base paint is not called, so the table's own selection and focus drawing does not
        // appear; the look comes wholly from the frame.
        m_frame.m_StringGridDrawCell(*painter, index.row() + 1, index.column() + 1, option.rect,
                                     (option.state & QStyle::State_Selected) != 0);
    }

private:
    TListEditFrame &m_frame;
};
} // namespace

// The cell editor's edit control: a TMSGEdit on the grid's viewport.
class TListEditFrame::ClEditControl : public IListEditControl {
public:
    // The frame is kept as the event filter target for HookEvents, while the parent, the viewport,
    // decides where the edit is placed and clipped.
    ClEditControl(TListEditFrame &frame, QWidget *parent) : m_frame(frame), m_edit(new TMSGEdit(parent))
    {
        m_edit->setFrame(false);
        m_edit->setFocusPolicy(Qt::ClickFocus);
        m_edit->setObjectName("CellEditor");
    }
    // The edit is also a child of the viewport, so Qt may have deleted it already. The QPointer is
    // then null and the delete does nothing.
    ~ClEditControl() override { delete m_edit.data(); }
    ClEditControl(const ClEditControl &) = delete;
    ClEditControl &operator=(const ClEditControl &) = delete;

    void SetText(const std::string &text) override { m_edit->setText(QString::fromStdString(text)); }
    std::string GetText() const override { return m_edit->text().toStdString(); }
    bool IsModified() const override { return m_edit->isModified(); }
    void SetModified(bool modified) override { m_edit->setModified(modified); }
    // A column length of 0 or less still permits one character.
    void SetMaxLength(int length) override { m_edit->setMaxLength(std::max(1, length)); }
    void SelectAll() override { m_edit->selectAll(); }
    int CursorPosition() const override { return m_edit->cursorPosition(); }
    int SelectionLength() const override { return static_cast<int>(m_edit->selectedText().size()); }
    void SetBounds(const St_LERect &b) override
    {
        // Right and bottom are exclusive, so plain differences give the size: 10 to 60 is 50
        // pixels wide. Negative sizes are raised to 0.
        m_edit->setGeometry(b.left, b.top, std::max(0, b.right - b.left), std::max(0, b.bottom - b.top));
    }
    void SetVisible(bool visible) override
    {
        m_edit->setVisible(visible);
        // Raising puts the edit above any sibling widgets on the viewport, as the interface
        // promises.
        if (visible)
            m_edit->raise();
    }
    void TakeFocus() override
    {
        // isVisible is also false while a parent is hidden, so an edit in a frame not yet shown
        // does not ask for the focus.
        if (m_edit->isVisible() && m_edit->isEnabled())
            m_edit->setFocus(Qt::OtherFocusReason);
    }
    void SetColor(uint32_t color) override
    {
        QPalette palette = m_edit->palette();
        palette.setColor(QPalette::Base, ToQColor(color));
        m_edit->setPalette(palette);
    }
    void HookEvents(bool hooked) override
    {
        // Hooking twice does no harm, since Qt keeps one entry per filter object, and unhooking an
        // edit that is not hooked is ignored.
        if (hooked)
            m_edit->installEventFilter(&m_frame);
        else
            m_edit->removeEventFilter(&m_frame);
    }
    QLineEdit *Edit() const { return m_edit.data(); }

private:
    TListEditFrame &m_frame;
    QPointer<TMSGEdit> m_edit;
};

TListEditFrame::TListEditFrame(QWidget *parent) : QWidget(parent), m_StringGrid(new QTableWidget(this))
{
    resize(417, 300);
    m_StringGrid->setObjectName("m_StringGrid");
    m_StringGrid->setGeometry(0, 0, 417, 300);
    // This must come before the other horizontalHeader calls below, because the table replaces its
    // default header and settings made on that one would be lost.
    m_StringGrid->setHorizontalHeader(new ClHeaderView(*this));
    m_StringGrid->setFrameShape(QFrame::NoFrame);
    m_StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click does not take the focus from the cell editor: the press commits it once (m_StringGridMouseDown)
    // and the selection gives the grid the focus when it opens no editor.
    m_StringGrid->setFocusPolicy(Qt::TabFocus);
    m_StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_StringGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Scrolling by item makes the scroll bar value a row index, which TopRow and SetTopRow rely
    // on.
    m_StringGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum may be larger than 16 pixels, so it is set explicitly to let rows
    // have that height.
    m_StringGrid->verticalHeader()->setMinimumSectionSize(16);
    m_StringGrid->verticalHeader()->setDefaultSectionSize(16);
    m_StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of 0 lets ApplyColumnWidth shrink a column to nothing.
    m_StringGrid->horizontalHeader()->setMinimumSectionSize(0);
    m_StringGrid->setItemDelegate(new ClCellDelegate(*this));
    // Both drawing hooks start with the frame's own functions; a cell or caption whose hook is
    // empty is not drawn.
    OnDrawDataCell = [this](QPainter &painter, St_LEItem *item, int row, int column, const QRect &rect,
                            bool selected) { DrawDataCell(painter, item, row, column, rect, selected); };
    OnDrawHeaderCell = [this](QPainter &painter, St_LEColumn *column, const QRect &rect) {
        DrawHeaderCell(painter, column, rect);
    };
    // The rules need the table and the edit from here on. Attach must precede the event filters,
    // since eventFilter asks for CellEditor on nearly every event it sees.
    Attach(*this, std::make_unique<ClEditControl>(*this, m_StringGrid->viewport()));
    // Qt calls the filter installed last first, so the frame sees viewport presses and wheel turns
    // before the table's own handling.
    m_StringGrid->viewport()->installEventFilter(this);
    m_StringGrid->horizontalHeader()->viewport()->installEventFilter(this);
    m_StringGrid->verticalHeader()->viewport()->installEventFilter(this);
    // The corner above the item names carries the first column's caption.
    m_corner = m_StringGrid->findChild<QAbstractButton *>();
    if (m_corner)
        m_corner->installEventFilter(this);
    // Passes on moves the table made itself. The frame's own changes are skipped through
    // m_syncing, and -1, meaning no current cell, is skipped too.
    connect(m_StringGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (!m_syncing && row >= 0 && column >= 0)
            GridCellChanged(row + 1, column + 1);
    });
    const auto scrolled = [this](int) { m_StringGridTopLeftChanged(); };
    connect(m_StringGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(m_StringGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

TListEditFrame::~TListEditFrame()
{
    // Nothing reaches the rules while the widgets go away.
    m_StringGrid->disconnect(this);
    m_StringGrid->viewport()->removeEventFilter(this);
    m_StringGrid->horizontalHeader()->viewport()->removeEventFilter(this);
    m_StringGrid->verticalHeader()->viewport()->removeEventFilter(this);
    if (m_corner)
        m_corner->removeEventFilter(this);
    // The scroll bars are separate senders, so disconnecting the table does not cover them.
    m_StringGrid->verticalScrollBar()->disconnect(this);
    m_StringGrid->horizontalScrollBar()->disconnect(this);
    // With the filter left in place, a focus loss while the edit is being destroyed would run a
    // commit through EditorExit.
    CellEditor().Control().HookEvents(false);
}

void TListEditFrame::RefreshHeaders()
{
    // The captions are drawn by m_StringGridDrawHeader; the header's own labels stay empty.
    m_StringGrid->setHorizontalHeaderLabels(QStringList(GetGridColumnCount() - 1, QString()));
    QStringList names;
    // Grid row r shows item r - 1. A row without an item gets an empty name, which keeps the later
    // names in step with their rows.
    for (int r = 1; r < GetRowCount(); ++r)
        names << (ItemAt(r - 1) ? QString::fromStdString(ItemAt(r - 1)->name) : QString());
    m_StringGrid->setVerticalHeaderLabels(names);
}

void TListEditFrame::SetGridSize(int rowCount, int columnCount)
{
    // Removing rows or columns can move the table's current cell, and the signal would otherwise
    // reach GridCellChanged as if the user had moved.
    m_syncing = true;
    // The table's count leaves out the header: a grid of 4 rows becomes 3 table rows.
    m_StringGrid->setRowCount(rowCount - 1);
    m_StringGrid->setColumnCount(columnCount - 1);
    m_syncing = false;
    // Labels apply only to existing sections, so this follows the resize. It reads GetRowCount and
    // GetGridColumnCount, not the parameters, so the caller must have updated those counts first.
    RefreshHeaders();
}

void TListEditFrame::SetCurrentCell(int row, int column)
{
    m_syncing = true;
    m_StringGrid->setCurrentCell(row - 1, column - 1);
    m_syncing = false;
}

void TListEditFrame::ApplyColumnWidth(int column, int width)
{
    // A shown column is at least as wide as its caption in the grid's font.
    const St_LEColumn *col = ColumnAt(column);
    // A width of 0 is kept, so a hidden column stays hidden. Otherwise a 40 pixel caption with
    // indent 5 needs at least 50 pixels, and a requested 30 becomes 50.
    if (width > 0 && col)
        width = std::max(width, m_StringGrid->fontMetrics().horizontalAdvance(QString::fromStdString(col->caption)) +
                                    2 * col->indent);
    // The name column is the table's vertical header, which has a fixed widget width instead of a
    // section width.
    if (column == 0)
        m_StringGrid->verticalHeader()->setFixedWidth(width);
    else
        m_StringGrid->setColumnWidth(column - 1, width);
}

St_LERect TListEditFrame::CellRect(int row, int column) const
{
    const QRect r = m_StringGrid->visualRect(m_StringGrid->model()->index(row - 1, column - 1));
    // QRect::right is the last pixel inside, so 1 is added to get an exclusive edge. A position
    // without a table cell, such as row 0, has a null rectangle and comes back as all zeros.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

int TListEditFrame::VisibleRowCount() const
{
    const int height = m_StringGrid->verticalHeader()->defaultSectionSize();
    // Counts whole rows: a 200 pixel viewport with 16 pixel rows gives 12. The result is at least
    // 1, even when the viewport has no height yet.
    return std::max(1, m_StringGrid->viewport()->height() / std::max(1, height));
}

int TListEditFrame::TopRow() const
{
    return m_StringGrid->verticalScrollBar()->value() + 1;
}

void TListEditFrame::SetTopRow(int row)
{
    // The scroll bar limits the value to its range, so the row may not end up on top near the end
    // of the list. A changed value runs m_StringGridTopLeftChanged before this returns.
    m_StringGrid->verticalScrollBar()->setValue(row - 1);
}

void TListEditFrame::RedrawRow(int row)
{
    if (row < 1 || row >= GetRowCount())
        return;
    // The first cell supplies the row's vertical position; the rectangle is then stretched over
    // the viewport, so horizontal scrolling does not matter.
    QRect rect = m_StringGrid->visualRect(m_StringGrid->model()->index(row - 1, 0));
    rect.setLeft(0);
    rect.setRight(m_StringGrid->viewport()->width());
    // repaint draws at once, while the row names below wait for the next paint event.
    m_StringGrid->viewport()->repaint(rect);
    m_StringGrid->verticalHeader()->viewport()->update();
}

void TListEditFrame::Repaint()
{
    // Item names live in the table's header labels, so a changed name shows only after the labels
    // are rebuilt.
    RefreshHeaders();
    m_StringGrid->viewport()->update();
}

void TListEditFrame::TakeFocus()
{
    if (m_StringGrid->isVisible() && m_StringGrid->isEnabled())
        m_StringGrid->setFocus(Qt::OtherFocusReason);
}

void TListEditFrame::SetEnabled(bool enabled)
{
    // Disabling the table also disables the edit inside its viewport, so neither takes the focus
    // until it is enabled again.
    m_StringGrid->setEnabled(enabled);
}

void TListEditFrame::SetBusyCursor(bool busy)
{
    // Qt stacks override cursors, so each call with true needs exactly one later call with false.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TListEditFrame::m_StringGridDrawCell(QPainter &painter, int row, int column, const QRect &rect, bool selected)
{
    // A row without an item is left unpainted and shows the plain viewport background.
    St_LEItem *item = ItemAt(row - 1);
    if (item && OnDrawDataCell)
        OnDrawDataCell(painter, item, row, column, rect, selected);
}

// The table's selected flag is ignored: the highlight comes from DataCellStyle and follows the
// rules' current item.
void TListEditFrame::DrawDataCell(QPainter &painter, St_LEItem *item, int row, int column, const QRect &rect, bool)
{
    const St_LECellStyle style =
        DataCellStyle(item, column, FromQColor(m_StringGrid->palette().color(QPalette::Base)));
    painter.save();
    painter.fillRect(rect, ToQColor(style.brushColor));
    QFont font = painter.font();
    font.setBold(style.bold);
    painter.setFont(font);
    painter.setPen(ToQColor(style.fontColor));
    DrawCellText(painter, ColumnAt(column), rect, GetCellText(row, column));
    painter.restore();
}

void TListEditFrame::m_StringGridDrawHeader(QPainter &painter, int column, const QRect &rect)
{
    // Column 0 arrives here from the corner button, the others from the header view.
    St_LEColumn *col = ColumnAt(column);
    if (col && OnDrawHeaderCell)
        OnDrawHeaderCell(painter, col, rect);
}

void TListEditFrame::DrawHeaderCell(QPainter &painter, St_LEColumn *column, const QRect &rect)
{
    painter.setPen(m_StringGrid->palette().color(QPalette::ButtonText));
    DrawCellText(painter, column, rect, column->caption);
}

bool TListEditFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The corner button is painted entirely here: first an empty header section in the current
    // style, then the caption. Returning true stops the button from painting over it.
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        QStyleOptionHeader option;
        option.initFrom(m_corner);
        option.rect = m_corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        m_corner->style()->drawControl(QStyle::CE_Header, &option, &painter, m_corner);
        m_StringGridDrawHeader(painter, 0, m_corner->rect());
        return true;
    }
    // The cast holds because the constructor hands Attach a ClEditControl.
    auto *edit = static_cast<ClEditControl &>(CellEditor().Control()).Edit();
    if (watched == edit) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Qt reports Shift+Tab as Backtab, possibly without relying on the modifier, so the
            // key itself also counts as shift.
            const bool shift = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
            const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
            // A swallowed key never reaches the line edit or Qt's Tab focus handling; a key that
            // gives false is edited as usual.
            return CellEditor().KeyDown(ToKey(key->key()), shift, ctrl);
        }
        // Losing the focus commits the text. The event still goes on to the edit, which has to
        // finish its own focus handling.
        if (event->type() == QEvent::FocusOut)
            CellEditor().EditorExit();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        int row = -1;
        int column = -1;
        if (watched == m_StringGrid->viewport()) {
            // rowAt and columnAt give -1 outside the cells, which becomes 0 here. Such a press is
            // left to the table, as 0 would otherwise be taken for a header position.
            row = m_StringGrid->rowAt(pos.y()) + 1;
            column = m_StringGrid->columnAt(pos.x()) + 1;
            if (row <= 0 || column <= 0)
                return false;
        } else if (watched == m_StringGrid->horizontalHeader()->viewport()) {
            row = 0;
            column = m_StringGrid->horizontalHeader()->logicalIndexAt(pos) + 1;
            if (column <= 0)
                return false;
        } else if (watched == m_StringGrid->verticalHeader()->viewport()) {
            column = 0;
            row = m_StringGrid->verticalHeader()->logicalIndexAt(pos) + 1;
            if (row <= 0)
                return false;
        } else {
            return false;
        }
        // True keeps the press from the table. False lets the table move its current cell, which
        // then arrives through currentCellChanged.
        return m_StringGridMouseDown(ToButton(mouse->button()), row, column);
    }
    if (event->type() == QEvent::Wheel && watched == m_StringGrid->viewport()) {
        // When the editor refuses its text, the list must not scroll away beneath it. Accepting
        // the event also keeps the wheel from passing to a parent widget.
        if (!m_StringGridMouseWheel()) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
