/*
 * Keeps a list of items with text columns, shows it through an abstract grid and lays one shared
 * text editor over the current cell. Clicks, grid changes and the editor's move keys end in
 * SetCurrentColumn and SetCurrentRow, which call m_StringGridSelectCell to move the highlight and
 * open or hide the editor. An edited text goes the other way: the editor's Commit calls
 * EditorCommitted, which passes it to OnCellEdited, and that handler can change or refuse it.
 * Attach has to run first, since it supplies the grid and the editor the other methods use.
 */
#include "editors/listedit/ListEdit.h"

#include <algorithm>

namespace {
// Row 0 is the header and column 0 holds the item names. Item i is in row i + 1 and its texts[k]
// in column k + 1, so the cell in row 3, column 2 shows texts[1] of item 2.
constexpr int FixedRows = 1;
constexpr int FixedCols = 1;

// Restores the cursor even when an owner's callback throws.
class ClBusyCursor {
public:
    explicit ClBusyCursor(IListEditGrid &grid) : m_grid(grid) { m_grid.SetBusyCursor(true); }
    ~ClBusyCursor() { m_grid.SetBusyCursor(false); }
    // A copy would switch the busy cursor off when it is destroyed, while the original is still at
    // work.
    ClBusyCursor(const ClBusyCursor &) = delete;
    ClBusyCursor &operator=(const ClBusyCursor &) = delete;

private:
    IListEditGrid &m_grid;
};
} // namespace

// ---- cell editor ----

ClListEdit::ClCellEditor::ClCellEditor(std::unique_ptr<IListEditControl> control) : m_control(std::move(control))
{
    m_control->SetVisible(false);
}

// Loads another cell without committing the previous one; a text still to be kept has to be
// committed before. The text given here is later passed to the commit callback as the old one.
void ClListEdit::ClCellEditor::Begin(int row, int column, const std::string &text, int maxLength)
{
    m_row = row;
    m_column = column;
    m_initial = text;
    m_control->SetMaxLength(maxLength);
    m_control->SetText(text);
}

void ClListEdit::ClCellEditor::SetBounds(const St_LERect &cell)
{
    // One pixel smaller than the cell on each side: a cell from 10 to 60 gets an editor from 11 to
    // 59.
    m_control->SetBounds({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1});
}

void ClListEdit::ClCellEditor::Show()
{
    m_control->SetVisible(true);
    m_control->TakeFocus();
    m_control->SelectAll();
    // The editor is shown again for each new cell without being hidden in between, so the events
    // are hooked only on the first call.
    if (!m_shown)
        m_control->HookEvents(true);
    m_shown = true;
}

void ClListEdit::ClCellEditor::Hide()
{
    // Unhooked before the control disappears, so that hiding it happens with the hooks already
    // off. The text is not committed here.
    if (m_shown)
        m_control->HookEvents(false);
    m_shown = false;
    m_control->SetVisible(false);
}

// True means the cell may be left, because there was nothing to store or the text was accepted.
// False means it was refused, and the editor has the focus again with its text selected.
bool ClListEdit::ClCellEditor::Commit()
{
    // A hidden editor has no cell to commit to: a text changed before it was hidden is not offered again.
    if (!m_shown || !m_control->IsModified() || !m_OnCommit)
        return true;
    std::string text = m_control->GetText();
    // The callback gets the text by reference and may correct it. The corrected form is put into
    // the control and becomes the old text for the next commit.
    if (m_OnCommit(m_row, m_column, m_initial, text)) {
        m_control->SetText(text);
        m_initial = text;
        m_control->SetModified(false);
        return true;
    }
    // A refusing callback can set the text back to the old one, which is then shown. Otherwise the
    // typed text stays for the user to correct.
    if (text == m_initial)
        m_control->SetText(text);
    m_control->TakeFocus();
    m_control->SelectAll();
    return false;
}

// Turns keys into the move codes of MoveToCell; true means the key is used up. Enter commits but
// stays in the cell.
bool ClListEdit::ClCellEditor::KeyDown(LEKey key, bool shift, bool ctrl)
{
    if (key == LEKey::Enter) {
        Commit();
        m_control->SelectAll();
        return false;
    }
    if (!m_OnMove)
        return false;
    int code = -1;
    switch (key) {
    case LEKey::Tab:
        code = shift ? 0 : 1;
        break;
    case LEKey::Left:
        // Left leaves the cell only from the start of the text with nothing selected; otherwise it
        // moves the cursor within the text.
        if (m_control->CursorPosition() == 0 && m_control->SelectionLength() == 0)
            code = 0;
        break;
    case LEKey::Right:
        if (m_control->CursorPosition() >= static_cast<int>(m_control->GetText().size()))
            code = 1;
        break;
    case LEKey::Up:
        code = 2;
        break;
    case LEKey::Down:
        code = 3;
        break;
    case LEKey::PageUp:
        code = 4;
        break;
    case LEKey::PageDown:
        code = 5;
        break;
    case LEKey::Home:
        // Ctrl goes to the first row, Shift to the first column, and Ctrl wins if both are held.
        // Plain Home stays with the text, and End works the same way.
        code = ctrl ? 6 : (shift ? 8 : -1);
        break;
    case LEKey::End:
        code = ctrl ? 7 : (shift ? 9 : -1);
        break;
    default:
        break;
    }
    if (code < 0)
        return false;
    // After a refused commit the cell is not left, but the key is still used up.
    if (Commit())
        m_OnMove(m_row, m_column, code);
    return true;
}

// ---- frame ----

void ClListEdit::Attach(IListEditGrid &grid, std::unique_ptr<IListEditControl> control)
{
    // The grid is only referenced and has to outlive its use here, while the control is owned by
    // the editor. The callbacks capture this, so the object must stay at its address.
    m_grid = &grid;
    m_editor = std::make_unique<ClCellEditor>(std::move(control));
    m_editor->m_OnCommit = [this](int row, int column, const std::string &initial, std::string &text) {
        return EditorCommitted(row, column, initial, text);
    };
    m_editor->m_OnMove = [this](int row, int column, int code) { MoveToCell(row, column, code); };
    // The default handler writes into the item's own texts. It replaces whatever was set before,
    // so an owner's handler has to be assigned after Attach.
    OnCellEdited = [this](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
        return StoreCellText(item, column, oldText, newText);
    };
    SetEditorColor(m_editorColor);
    Clear();
}

void ClListEdit::RefreshGridSize()
{
    m_grid->SetGridSize(m_rowCount, m_colCount);
}

// Drops columns, items and an uncommitted text. The grid keeps at least two rows and two columns,
// so that one data cell remains beside the header and the name column even without items.
void ClListEdit::Clear()
{
    m_grid->SetEnabled(false);
    m_columns.Clear();
    m_items.Clear();
    m_rowCount = 2;
    m_colCount = 2;
    // Set before SetCurrentCell, so that a change reported back through GridCellChanged finds the
    // same cell and does nothing.
    m_row = FixedRows;
    m_col = FixedCols;
    RefreshGridSize();
    m_grid->SetCurrentCell(m_row, m_col);
    m_editor->Hide();
    m_current = nullptr;
    m_grid->SetEnabled(true);
}

St_LEColumn *ClListEdit::AddColumn(const std::string &caption, int width, int maxLength)
{
    St_LEColumn *column = m_columns.New();
    column->caption = caption;
    column->width = static_cast<int16_t>(width);
    column->maxLength = static_cast<int16_t>(maxLength);
    // The first column added is the name column. Three columns give a count of 3, of which columns
    // 1 and 2 hold texts.
    m_colCount = std::max(2, m_columns.GetCount());
    RefreshGridSize();
    // Comes after the new grid size, because the column has to exist in the grid before its width
    // is set.
    ApplyColumnWidth(m_columns.GetCount() - 1);
    return column;
}

St_LEItem *ClListEdit::AddItem(const std::string &name, void *data)
{
    St_LEItem *item = m_items.New();
    item->name = name;
    item->data = data;
    item->texts.assign(static_cast<std::size_t>(m_columns.GetCount()), std::string());
    // One row for the header plus one per item, but at least 2: no item and one item both give 2,
    // two items give 3.
    m_rowCount = std::max(2, m_items.GetCount() + FixedRows);
    RefreshGridSize();
    return item;
}

// Null for an index outside the list. Callers rely on this for the header row, which gives index
// -1, and for the blank row of an empty list.
St_LEItem *ClListEdit::ItemAt(int index) const
{
    return index >= 0 && index < m_items.GetCount() ? m_items.GetItem(index) : nullptr;
}

// With equal data pointers the first item wins; a null pointer finds the first item without data.
St_LEItem *ClListEdit::FindItemByData(const void *data) const
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        if (m_items.GetItem(i)->data == data)
            return m_items.GetItem(i);
    return nullptr;
}

St_LEColumn *ClListEdit::ColumnAt(int column) const
{
    return column >= 0 && column < m_columns.GetCount() ? m_columns.GetItem(column) : nullptr;
}

std::string ClListEdit::GetCellText(int row, int column) const
{
    const St_LEItem *item = ItemAt(row - FixedRows);
    if (!item || column < 0)
        return std::string();
    if (column == 0)
        return item->name;
    // A column added after the item has no text in it yet.
    const auto index = static_cast<std::size_t>(column - 1);
    return index < item->texts.size() ? item->texts[index] : std::string();
}

void ClListEdit::ApplyColumnWidth(int column)
{
    const St_LEColumn *col = ColumnAt(column);
    // A hidden column gets width 0 in the grid while its own width is kept for showing it again.
    if (col)
        m_grid->ApplyColumnWidth(column, col->visible ? col->width : 0);
}

void ClListEdit::SetHighlightColor(uint32_t color)
{
    m_highlight = color;
}

void ClListEdit::SetEditorColor(uint32_t color)
{
    // Remembered even without an editor; Attach applies it once there is one.
    m_editorColor = color;
    if (m_editor)
        m_editor->SetColor(color);
}

void ClListEdit::RepaintGrid()
{
    m_grid->Repaint();
}

// The later step wins: first the grid's colour, then the owner's style, and last the highlight for
// the current item. On that row an owner's brush colour is therefore not seen.
St_LECellStyle ClListEdit::DataCellStyle(St_LEItem *item, int column, uint32_t gridColor) const
{
    St_LECellStyle style;
    style.brushColor = gridColor;
    if (OnCellStyle)
        OnCellStyle(item, column, style);
    if (item && item == m_current)
        style.brushColor = m_highlight;
    return style;
}

bool ClListEdit::StoreCellText(St_LEItem *item, int column, const std::string &, std::string &newText)
{
    if (!item || column < 0)
        return false;
    if (column == 0) {
        item->name = newText;
        return true;
    }
    const auto index = static_cast<std::size_t>(column - 1);
    // The item may be older than the column: storing in column 4 uses index 3 and first extends
    // the texts to four entries.
    if (index >= item->texts.size())
        item->texts.resize(index + 1);
    item->texts[index] = newText;
    return true;
}

bool ClListEdit::EditorCommitted(int row, int column, const std::string &oldText, std::string &newText)
{
    // Without a handler the text counts as accepted, but nothing is stored.
    if (!OnCellEdited)
        return true;
    return OnCellEdited(ItemAt(row - FixedRows), column, oldText, newText);
}

// Takes the column first, unlike the other methods. It has to run before m_row is updated, because
// m_row still names the row whose highlight must go.
void ClListEdit::m_StringGridSelectCell(int column, int row)
{
    St_LEItem *item = ItemAt(row - FixedRows);
    if (item != m_current) {
        const int oldRow = m_row;
        // Changed before the redraws, since DataCellStyle compares each item with m_current to
        // choose the colour.
        m_current = item;
        m_grid->RedrawRow(oldRow);
        m_grid->RedrawRow(row);
    }
    const St_LEColumn *col = ColumnAt(column);
    if (col && col->editable && item) {
        m_editor->Begin(row, column, GetCellText(row, column), col->maxLength);
        m_editor->SetBounds(m_grid->CellRect(row, column));
        m_editor->Show();
    } else {
        m_editor->Hide();
        m_grid->TakeFocus();
    }
    // Also called when only the column changed, so the owner can be told of the same item again.
    if (item && OnItemSelected)
        OnItemSelected(item);
}

void ClListEdit::SetCurrentColumn(int column)
{
    if (column == m_col)
        return;
    m_StringGridSelectCell(column, m_row);
    // The selection runs with the old position still stored. The new one is stored before the grid
    // is told, so a change the grid reports back ends at the test above.
    m_col = column;
    m_grid->SetCurrentCell(m_row, m_col);
}

void ClListEdit::SetCurrentRow(int row)
{
    if (row == m_row)
        return;
    m_StringGridSelectCell(m_col, row);
    m_row = row;
    m_grid->SetCurrentCell(m_row, m_col);
}

void ClListEdit::GridCellChanged(int row, int column)
{
    if (row < FixedRows || row >= m_rowCount || column < FixedCols || column >= m_colCount)
        return;
    // A change of both runs the selection twice: going from row 1, column 1 to row 3, column 2
    // first selects row 1, column 2 and then row 3, column 2.
    SetCurrentColumn(column);
    SetCurrentRow(row);
}

// The codes come from the editor's KeyDown: 0 and 1 previous and next cell, 2 and 3 up and down, 4
// and 5 page, 6 and 7 first and last row, 8 and 9 first and last column.
void ClListEdit::MoveToCell(int row, int column, int code)
{
    const int firstRow = FixedRows;
    const int lastRow = m_rowCount - 1;
    const int firstCol = FixedCols;
    const int lastCol = m_colCount - 1;
    const int visible = std::max(1, m_grid->VisibleRowCount());
    int r = row;
    int c = column;
    switch (code) {
    case 0:
        if (--c < firstCol) {
            c = lastCol;
            --r;
        }
        break;
    case 1:
        if (++c > lastCol) {
            c = firstCol;
            ++r;
        }
        break;
    case 2:
        r = std::max(r - 1, firstRow);
        break;
    case 3:
        r = std::min(r + 1, lastRow);
        break;
    case 4:
        // One row of the old page stays in view: with 10 visible rows, row 15 goes to 6.
        r = std::max(r - visible + 1, firstRow);
        break;
    case 5:
        // With 21 rows in all and 10 visible, row 5 goes to 14, and the top row becomes min(14,
        // 11) = 11, so rows 11 to 20 fill the page.
        r = std::min(r + visible - 1, lastRow);
        // The last page stays full; the top row never goes above the first data row.
        m_grid->SetTopRow(std::max(firstRow, std::min(r, m_rowCount - visible)));
        break;
    case 6:
        r = firstRow;
        break;
    case 7:
        r = lastRow;
        break;
    case 8:
        c = firstCol;
        break;
    case 9:
        c = lastCol;
        break;
    default:
        return;
    }
    // Only codes 0 and 1 can get here with a row out of range. With 4 rows and 3 columns, the next
    // cell after row 3, column 2 is row 1, column 1.
    if (r < firstRow)
        r = lastRow;
    else if (r > lastRow)
        r = firstRow;
    if (r == m_row && c == m_col)
        return;
    m_grid->TakeFocus();
    SetCurrentColumn(c);
    SetCurrentRow(r);
}

// True means the press has been dealt with here. A left press on another data cell whose commit
// succeeds returns false and leaves the move to the grid.
bool ClListEdit::m_StringGridMouseDown(LEButton button, int row, int column)
{
    if (row == 0 && column >= FixedCols && column < m_colCount) {
        if (button == LEButton::Left)
            SetCurrentColumn(column);
        else if (button == LEButton::Right && OnHeaderRightClick)
            OnHeaderRightClick(column);
        return true;
    }
    // A left press on an item's name changes the row and keeps the column; other buttons are not
    // handled there.
    if (column == 0 && row >= FixedRows && row < m_rowCount) {
        if (button != LEButton::Left)
            return false;
        SetCurrentRow(row);
        return true;
    }
    // A left press on another data cell first commits the editor: a refused text keeps the editor where it
    // is instead of being replaced by the clicked cell's text.
    if (button == LEButton::Left && row >= FixedRows && row < m_rowCount && column >= FixedCols &&
        column < m_colCount && (row != m_row || column != m_col) && !m_editor->Commit())
        return true;
    // A click on the current cell opens its editor when it is closed (after Clear the first cell is
    // current without having been selected).
    if (button == LEButton::Left && row == m_row && column == m_col && !m_editor->IsShown() &&
        column >= FixedCols && row < m_rowCount && column < m_colCount) {
        // Called directly, because SetCurrentColumn and SetCurrentRow return at once for the cell
        // that is already current.
        m_StringGridSelectCell(column, row);
        return true;
    }
    if (button == LEButton::Right && row >= FixedRows && row < m_rowCount && column >= FixedCols &&
        column < m_colCount) {
        if (row != m_row || column != m_col) {
            // A right press makes the cell under the mouse current first, so that what follows
            // applies to that cell.
            SetCurrentRow(row);
            SetCurrentColumn(column);
        }
        return true;
    }
    return false;
}

bool ClListEdit::m_StringGridMouseWheel()
{
    // False when the text was refused, which tells the caller that the editor still holds its
    // cell.
    return m_editor->Commit();
}

void ClListEdit::m_StringGridTopLeftChanged()
{
    // Uses the editor's own cell rather than m_row and m_col, which lag behind while a selection
    // is under way.
    if (m_editor->IsShown())
        m_editor->SetBounds(m_grid->CellRect(m_editor->Row(), m_editor->Column()));
}

void ClListEdit::SelectItemByData(const void *data)
{
    St_LEItem *item = FindItemByData(data);
    if (!item) {
        // Unknown data removes the highlight, but the current row and column stay where they are.
        if (m_current) {
            m_current = nullptr;
            m_grid->RedrawRow(m_row);
        }
        return;
    }
    const int row = IndexOfItem(item) + FixedRows;
    // SetCurrentRow would do nothing for the same row, so only the item and its highlight are
    // updated here, without opening the editor or calling OnItemSelected.
    if (row == m_row) {
        m_current = item;
        m_grid->RedrawRow(m_row);
    } else if (row >= FixedRows && row < m_rowCount) {
        SetCurrentRow(row);
    }
    const int top = m_grid->TopRow();
    const int visible = std::max(1, m_grid->VisibleRowCount());
    // Scrolls just far enough: with top row 5 and 10 visible rows, row 3 becomes the top row,
    // while row 20 gives top row 11 and is the last one shown.
    if (row < top)
        m_grid->SetTopRow(row);
    else if (row > top + visible - 1)
        m_grid->SetTopRow(row - visible + 1);
}

bool ClListEdit::CanApplyToAll() const
{
    const St_LEColumn *col = GetCurrentColumn();
    return m_current && col && col->editable && col->applyToAll;
}

bool ClListEdit::ApplyToAll()
{
    const St_LEColumn *col = GetCurrentColumn();
    if (!m_current || !col || !col->applyToAll)
        return false;
    // Stores the value in the current item first. A refused text stops here, before another item
    // is touched.
    if (!m_editor->Commit())
        return false;
    // The value of the current cell: the editor's text when it is on that cell.
    const std::string text = m_editor->IsShown() && m_editor->Row() == m_row && m_editor->Column() == m_col
                                 ? m_editor->GetText()
                                 : GetCellText(m_row, m_col);
    {
        ClBusyCursor busy(*m_grid);
        for (int i = 0; i < m_items.GetCount(); ++i) {
            St_LEItem *item = m_items.GetItem(i);
            // The current item already has the value from the commit above.
            if (item == m_current || !OnCellEdited)
                continue;
            // Each item is offered its own text as the old one, so that an owner comparing them sees the change.
            const std::string oldText = GetCellText(i + FixedRows, m_col);
            // Each item gets a fresh copy, because the handler may change it. The result is not
            // used, so a refusal for one item doesn't stop the others.
            std::string newText = text;
            OnCellEdited(item, m_col, oldText, newText);
        }
    }
    m_grid->Repaint();
    return true;
}
