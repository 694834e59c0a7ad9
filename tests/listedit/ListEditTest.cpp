// The rules of the grid list editor on a recording grid and edit control.
#include "editors/listedit/ListEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Keeps the state of an edit control in plain fields: tests set the caret or text as a user would
// and read back what the editor did to it. It never calls the editor by itself, so tests pass keys
// to KeyDown directly.
struct FakeControl : IListEditControl {
    std::string text;
    bool modified = false;
    int cursor = 0;
    // Length of the selected text; where the selection starts is not recorded.
    int selection = 0;
    bool visible = false;
    bool hooked = false;
    int focusCount = 0;
    int maxLength = 0;
    uint32_t color = 0;
    St_LERect bounds;

    // A text set by the program counts as unmodified and has no selection. What the user changes
    // goes through Type instead.
    void SetText(const std::string &t) override
    {
        text = t;
        modified = false;
        cursor = static_cast<int>(t.size());
        selection = 0;
    }
    std::string GetText() const override { return text; }
    bool IsModified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void SetMaxLength(int length) override { maxLength = length; }
    // The caret ends behind the text, so a fully selected "a2" has cursor 2 and selection 2. The
    // Left and Right cases depend on this.
    void SelectAll() override
    {
        selection = static_cast<int>(text.size());
        cursor = selection;
    }
    int CursorPosition() const override { return cursor; }
    int SelectionLength() const override { return selection; }
    void SetBounds(const St_LERect &b) override { bounds = b; }
    void SetVisible(bool v) override { visible = v; }
    // A hidden control cannot take the focus, so a request made before SetVisible(true) is not
    // counted.
    void TakeFocus() override
    {
        if (visible)
            ++focusCount;
    }
    void SetColor(uint32_t c) override { color = c; }
    void HookEvents(bool h) override { hooked = h; }

    // The user types a new text; the caret ends at cursorAt (end when negative).
    void Type(const std::string &t, int cursorAt = -1)
    {
        text = t;
        // Marks the text as changed by the user, which is what makes a commit offer it to
        // OnCellEdited.
        modified = true;
        cursor = cursorAt < 0 ? static_cast<int>(t.size()) : cursorAt;
        selection = 0;
    }
};

// Records what the editor asks of the grid. It reports nothing back, so a test plays the grid's
// part by calling GridCellChanged or the mouse and scroll handlers itself.
struct FakeGrid : IListEditGrid {
    int rows = 0;
    int cols = 0;
    int curRow = 0;
    int curCol = 0;
    int visibleRows = 3;
    // Row 0 is the header, so 1 is the first data row. The value changes only through SetTopRow or
    // a test, not because the current cell leaves the view.
    int top = 1;
    std::vector<int> redrawn;
    int repaints = 0;
    int focusCount = 0;
    // Goes up by one when the busy cursor is set and down by one when it is reset, so 0 at the end
    // means balanced calls. busyCalls tells a balanced pair from no calls at all.
    int busyDepth = 0;
    int busyCalls = 0;
    std::map<int, int> widths;

    void SetGridSize(int r, int c) override
    {
        rows = r;
        cols = c;
    }
    void SetCurrentCell(int r, int c) override
    {
        curRow = r;
        curCol = c;
    }
    void ApplyColumnWidth(int c, int w) override { widths[c] = w; }
    // Cells are a fixed 50 by 16 whatever width or top row is set, so expected bounds can be
    // worked out by hand: cell (2, 1) is left 50, top 32, right 100, bottom 48.
    St_LERect CellRect(int r, int c) const override { return {c * 50, r * 16, c * 50 + 50, r * 16 + 16}; }
    int VisibleRowCount() const override { return visibleRows; }
    int TopRow() const override { return top; }
    void SetTopRow(int r) override { top = r; }
    void RedrawRow(int r) override { redrawn.push_back(r); }
    void Repaint() override { ++repaints; }
    void TakeFocus() override { ++focusCount; }
    void SetEnabled(bool) override {}
    void SetBusyCursor(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        ++busyCalls;
    }
};

class TestFrame : public ClListEdit {
public:
    // The raw pointer is taken before ownership of the control moves into Attach. The constructor
    // body runs after the members are built, so the grid exists when it is attached.
    TestFrame()
    {
        auto control = std::make_unique<FakeControl>();
        edit = control.get();
        Attach(grid, std::move(control));
    }
    FakeGrid grid;
    // Not owned: it points at the control handed to Attach.
    FakeControl *edit = nullptr;
};

// Only the addresses are used, as data pointers that tell the items apart.
int g_data[8];

// Columns "Name", "A" (apply-to-all), "B" (read-only unless told), and n items "r1".."rn"
// whose texts are "a<i>" and "b<i>", their data g_data[i].
void Fill(TestFrame &frame, int n, bool bEditable = true)
{
    // Clear drops the columns as well as the items, so a frame that already has columns can be
    // filled again and "B" is still column 2.
    frame.Clear();
    frame.AddColumn("Name", 60, 16);
    frame.AddColumn("A", 40, 8)->applyToAll = true;
    frame.AddColumn("B", 40, 8)->editable = bEditable;
    for (int i = 0; i < n; ++i) {
        St_LEItem *item = frame.AddItem("r" + std::to_string(i + 1), &g_data[i]);
        // Column 0 is the item's name, so texts[0] is the cell in column 1 and texts[1] the one in
        // column 2.
        item->texts[0] = "a" + std::to_string(i + 1);
        item->texts[1] = "b" + std::to_string(i + 1);
    }
}

// Makes a cell current and opens its editor, also for the cell that is current after Clear.
void Start(TestFrame &frame, int row, int column)
{
    // After Fill, cell (1, 1) is already current with its editor closed, so reporting it as
    // changed need not open the editor. The select handler is then called directly; note that it
    // takes the column first.
    frame.GridCellChanged(row, column);
    if (row == frame.GetCurrentRow() && column == frame.GetCurrentColumnIndex() && !frame.CellEditor().IsShown())
        frame.m_StringGridSelectCell(column, row);
}

} // namespace

TEST(ListEdit, NewColumnsAndItemsSizeTheGrid)
{
    TestFrame frame;
    // Even an empty list has a header row and one data row, and the name column plus one data
    // column.
    EXPECT_EQ(frame.grid.rows, 2);
    EXPECT_EQ(frame.grid.cols, 2);
    EXPECT_EQ(frame.edit->color, LESkyBlue);
    frame.AddColumn("Name", 60, 16);
    // The first column fills the name column the grid already had, and the second the data column
    // beside it, so only the third widens the grid.
    EXPECT_EQ(frame.grid.cols, 2);
    St_LEColumn *a = frame.AddColumn("A", 40, 8);
    EXPECT_EQ(a->indent, 5);
    EXPECT_TRUE(a->editable);
    EXPECT_FALSE(a->applyToAll);
    frame.AddColumn("B", 30, 8);
    EXPECT_EQ(frame.grid.cols, 3);
    EXPECT_EQ(frame.grid.widths[2], 30);
    St_LEItem *item = frame.AddItem("x", &g_data[0]);
    // The item gets one text for each column present when it is added, the name column included.
    EXPECT_EQ(item->texts.size(), 3u);
    // The first item takes over the empty list's one row; the second one adds a row.
    EXPECT_EQ(frame.grid.rows, 2);
    frame.AddItem("y", nullptr);
    EXPECT_EQ(frame.grid.rows, 3);
    // Item and column indexes start at 0, so 2 and 3 lie just past the end here. Such an index
    // gives null.
    EXPECT_EQ(frame.ItemAt(2), nullptr);
    EXPECT_EQ(frame.ColumnAt(3), nullptr);
    EXPECT_EQ(frame.IndexOfItem(item), 0);
    EXPECT_EQ(frame.FindItemByData(&g_data[0]), item);
    EXPECT_EQ(frame.FindItemByData(&g_data[1]), nullptr);
    EXPECT_EQ(frame.GetCellText(1, 0), "x");
}

TEST(ListEdit, AColumnAddedAfterItemsReadsEmptyAndStoresByGrowingTheTexts)
{
    TestFrame frame;
    Fill(frame, 2);
    frame.AddColumn("Late", 20, 4);
    // The items keep the three texts they got when there were three columns; adding a column does
    // not touch them.
    EXPECT_EQ(frame.ItemAt(0)->texts.size(), 3u);
    EXPECT_EQ(frame.GetCellText(1, 3), "");
    std::string text = "z";
    EXPECT_TRUE(frame.StoreCellText(frame.ItemAt(0), 3, "", text));
    EXPECT_EQ(frame.GetCellText(1, 3), "z");
    // Without an item there is nowhere to store, and the call reports this by returning false.
    EXPECT_FALSE(frame.StoreCellText(nullptr, 1, "", text));
}

TEST(ListEdit, MovesOfTheCellEditor)
{
    // The start cell, a move code, and the cell and top row expected after it. As the rows below
    // show, 0 and 1 go to the previous and next cell, 2 and 3 one row up and down, 4 and 5 a page
    // up and down, 6 and 7 to the first and last row, 8 and 9 to the first and last data column.
    struct Case {
        int row, col, code, wantRow, wantCol, wantTop;
    };
    // Six items in rows 1..6, data columns 1 and 2, three visible rows, top row 1.
    const Case cases[] = {
        {1, 1, 0, 6, 2, 1}, // before the first cell: the last cell of the table
        {2, 1, 0, 1, 2, 1}, {1, 1, 1, 1, 2, 1},
        {6, 2, 1, 1, 1, 1}, // past the last cell: the first data cell
        {1, 2, 2, 1, 2, 1}, {3, 1, 2, 2, 1, 1}, {6, 1, 3, 6, 1, 1}, {2, 2, 3, 3, 2, 1},
        {5, 1, 4, 3, 1, 1}, {2, 1, 4, 1, 1, 1}, {1, 1, 5, 3, 1, 3},
        {5, 1, 5, 6, 1, 4}, // the last page stays full
        {4, 2, 6, 1, 2, 1}, {2, 2, 7, 6, 2, 1}, {3, 2, 8, 3, 1, 1}, {3, 1, 9, 3, 2, 1},
    };
    for (const Case &c : cases) {
        TestFrame frame;
        Fill(frame, 6);
        frame.GridCellChanged(c.row, c.col);
        // Calls the move callback directly, without the translation from keys, which
        // KeysInTheCellEditor covers.
        frame.CellEditor().m_OnMove(c.row, c.col, c.code);
        EXPECT_EQ(frame.GetCurrentRow(), c.wantRow) << c.row << "," << c.col << " code " << c.code;
        EXPECT_EQ(frame.GetCurrentColumnIndex(), c.wantCol) << c.row << "," << c.col << " code " << c.code;
        EXPECT_EQ(frame.grid.curRow, c.wantRow);
        EXPECT_EQ(frame.grid.top, c.wantTop) << c.row << "," << c.col << " code " << c.code;
        EXPECT_EQ(frame.GetCurrentItem(), frame.ItemAt(c.wantRow - 1));
    }
}

TEST(ListEdit, PageDownOnAShortListKeepsTheTopOnTheFirstDataRow)
{
    TestFrame frame;
    Fill(frame, 2);
    // With ten visible rows and two items, the top of a full last page would be 2 - 10 + 1 = -7.
    // It must be held at 1, or the header row or a negative row would become the top.
    frame.grid.visibleRows = 10;
    Start(frame, 1, 1);
    frame.MoveToCell(1, 1, 5);
    EXPECT_EQ(frame.GetCurrentRow(), 2);
    EXPECT_EQ(frame.grid.top, 1);
}

TEST(ListEdit, KeysInTheCellEditor)
{
    // swallowed is the result of KeyDown: true when the key was turned into a move and the control
    // must not handle it too, false when it is left to the control.
    struct Case {
        LEKey key;
        bool shift, ctrl;
        int caret; // -1 end of text, -2 all text selected
        int row, col;
        bool swallowed;
        int wantRow, wantCol;
    };
    // The cell texts have two characters, so caret 1 is the middle, where Left and Right belong to
    // the text. Tab, Up, Down and the page keys move from there as well. Home and End need Ctrl to
    // change the row or Shift to change the column.
    const Case cases[] = {
        {LEKey::Right, false, false, 1, 2, 1, false, 2, 1}, // middle of the text: the caret moves
        {LEKey::Right, false, false, -1, 2, 1, true, 2, 2},
        {LEKey::Right, false, false, -2, 2, 1, true, 2, 2},
        {LEKey::Left, false, false, 0, 2, 1, true, 1, 2},
        {LEKey::Left, false, false, -2, 2, 1, false, 2, 1},
        {LEKey::Left, false, false, 1, 2, 1, false, 2, 1},
        {LEKey::Tab, false, false, 1, 2, 1, true, 2, 2},
        {LEKey::Tab, true, false, 1, 2, 2, true, 2, 1},
        {LEKey::Up, false, false, 1, 2, 1, true, 1, 1},
        {LEKey::Down, false, false, 1, 2, 1, true, 3, 1},
        {LEKey::PageDown, false, false, 1, 1, 1, true, 3, 1},
        {LEKey::PageUp, false, false, 1, 4, 1, true, 2, 1},
        {LEKey::Home, false, false, 1, 4, 2, false, 4, 2},
        {LEKey::Home, false, true, 1, 4, 2, true, 1, 2},
        {LEKey::Home, true, false, 1, 4, 2, true, 4, 1},
        {LEKey::End, false, false, 1, 2, 1, false, 2, 1},
        {LEKey::End, false, true, 1, 2, 1, true, 4, 1},
        {LEKey::End, true, false, 1, 2, 1, true, 2, 2},
        {LEKey::Enter, false, false, 1, 2, 1, false, 2, 1},
        {LEKey::Other, false, false, 1, 2, 1, false, 2, 1},
    };
    for (const Case &c : cases) {
        TestFrame frame;
        Fill(frame, 4);
        Start(frame, c.row, c.col);
        ASSERT_TRUE(frame.CellEditor().IsShown());
        if (c.caret == -2)
            frame.edit->SelectAll();
        else
        {
            // Sets caret and selection together, because a selection left from opening the editor
            // would change what Left does at caret 0.
            frame.edit->cursor = c.caret == -1 ? static_cast<int>(frame.edit->text.size()) : c.caret;
            frame.edit->selection = 0;
        }
        // The loop variable is a reference into the array, so the pointer difference is the index
        // of the case.
        const int at = static_cast<int>(&c - cases);
        EXPECT_EQ(frame.CellEditor().KeyDown(c.key, c.shift, c.ctrl), c.swallowed) << "case " << at;
        EXPECT_EQ(frame.GetCurrentRow(), c.wantRow) << "case " << at;
        EXPECT_EQ(frame.GetCurrentColumnIndex(), c.wantCol) << "case " << at;
    }
}

TEST(ListEdit, WithoutAMoveCallbackKeysProduceNoMove)
{
    TestFrame frame;
    Fill(frame, 3);
    Start(frame, 1, 1);
    frame.CellEditor().m_OnMove = nullptr;
    // Down would normally be swallowed. With nobody to carry out the move it is left to the
    // control, and the current row stays.
    EXPECT_FALSE(frame.CellEditor().KeyDown(LEKey::Down, false, false));
    EXPECT_EQ(frame.GetCurrentRow(), 1);
}

namespace {
// What the edit callback does with an offered text: store it as it is, change it before storing,
// refuse it, or refuse it and put the old text back.
enum class Owner { Accept, Rewrite, Refuse, RefuseAndReset };
} // namespace

TEST(ListEdit, EditsGoThroughOnCellEdited)
{
    // stored is the text of cell (2, 1) after the key. shown is the editor's text and is compared
    // only for a refusal, since after an accepted text the editor already shows the next row.
    struct Case {
        Owner owner;
        std::string typed;
        bool accepted;
        std::string shown, stored;
        bool moved;
    };
    const Case cases[] = {
        {Owner::Accept, "12", true, "12", "12", true},
        {Owner::Rewrite, "12", true, "12.0", "12.0", true},
        {Owner::Refuse, "xx", false, "xx", "a2", false},
        {Owner::RefuseAndReset, "xx", false, "a2", "a2", false},
    };
    for (const Case &c : cases) {
        TestFrame frame;
        Fill(frame, 3);
        int calls = 0;
        // newText is a reference, so what the callback writes to it counts: "12" becomes "12.0"
        // before it is stored, and a reset to "a2" shows up in the editor even though the edit is
        // refused.
        frame.OnCellEdited = [&](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
            ++calls;
            EXPECT_EQ(item, frame.ItemAt(1));
            EXPECT_EQ(column, 1);
            EXPECT_EQ(oldText, "a2");
            switch (c.owner) {
            case Owner::Accept:
                break;
            case Owner::Rewrite:
                newText += ".0";
                break;
            case Owner::Refuse:
                return false;
            case Owner::RefuseAndReset:
                newText = oldText;
                return false;
            }
            return frame.StoreCellText(item, column, oldText, newText);
        };
        frame.GridCellChanged(2, 1);
        EXPECT_EQ(frame.edit->text, "a2");
        EXPECT_EQ(frame.edit->maxLength, 8);
        // The editor lies one pixel inside its cell: CellRect(2, 1) has left 50 and bottom 48,
        // which gives 51 and 47.
        EXPECT_EQ(frame.edit->bounds.left, 51);
        EXPECT_EQ(frame.edit->bounds.bottom, 47);
        frame.edit->Type(c.typed);
        // Taken after the editor was opened, so a higher count later comes from the refusal giving
        // the focus back to the control.
        const int focusBefore = frame.edit->focusCount;
        // The key commits first and moves only if the text was accepted.
        frame.CellEditor().KeyDown(LEKey::Down, false, false);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(frame.GetCellText(2, 1), c.stored);
        EXPECT_EQ(frame.GetCurrentRow(), c.moved ? 3 : 2);
        if (c.accepted) {
            EXPECT_EQ(frame.edit->text, "a3"); // the editor moved on
        } else {
            EXPECT_EQ(frame.edit->text, c.shown);
            EXPECT_GT(frame.edit->focusCount, focusBefore);
            // A refused text is selected as a whole, so the next typing replaces it.
            EXPECT_EQ(frame.edit->selection, static_cast<int>(c.shown.size()));
        }
        // Enter commits in place.
        TestFrame second;
        Fill(second, 3);
        // Clears both callbacks; the second frame runs without one.
        second.OnCellEdited = frame.OnCellEdited = nullptr;
        second.GridCellChanged(2, 1);
        second.edit->Type("new");
        EXPECT_FALSE(second.CellEditor().KeyDown(LEKey::Enter, false, false));
        EXPECT_FALSE(second.edit->modified); // accepted without an owner callback
        // The commit succeeds but the cell keeps "a2": storing is the callback's job, through
        // StoreCellText, and without a callback nobody does it.
        EXPECT_EQ(second.GetCellText(2, 1), "a2");
    }
}

TEST(ListEdit, AnAcceptedTextBecomesTheInitialTextAndAnUnchangedTextIsNotOffered)
{
    TestFrame frame;
    Fill(frame, 2);
    std::vector<std::string> olds;
    frame.OnCellEdited = [&](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
        olds.push_back(oldText);
        return frame.StoreCellText(item, column, oldText, newText);
    };
    Start(frame, 1, 1);
    frame.edit->Type("x");
    EXPECT_TRUE(frame.CellEditor().Commit());
    // The editor stays open after a commit, so the old text offered with "y" must be the accepted
    // "x", not the "a1" it was opened with.
    frame.edit->Type("y");
    EXPECT_TRUE(frame.CellEditor().Commit());
    // Nothing changed since the last commit, so this one succeeds without calling the callback.
    // That is why two old texts are recorded for three commits.
    EXPECT_TRUE(frame.CellEditor().Commit());
    EXPECT_EQ(olds, (std::vector<std::string>{"a1", "x"}));
    EXPECT_EQ(frame.GetCellText(1, 1), "y");
}

TEST(ListEdit, SelectingCellsOpensTheEditorOnlyOnEditableCellsWithAnItem)
{
    TestFrame frame;
    std::vector<St_LEItem *> selected;
    frame.OnItemSelected = [&](St_LEItem *item) { selected.push_back(item); };
    frame.AddColumn("Name", 60, 16);
    frame.AddColumn("A", 40, 8);
    // The arguments are column, then row. The grid shows a row here but no item stands behind it,
    // so there is nothing to edit or to report as selected.
    frame.m_StringGridSelectCell(1, 1); // the empty list's one row
    EXPECT_FALSE(frame.CellEditor().IsShown());
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(frame.GetCurrentItem(), nullptr);

    // Callbacks survive the Clear in Fill, so selected goes on recording; filling the list reports
    // no selection by itself.
    Fill(frame, 3, false);
    frame.GridCellChanged(2, 1);
    EXPECT_TRUE(frame.CellEditor().IsShown());
    EXPECT_TRUE(frame.edit->visible);
    EXPECT_TRUE(frame.edit->hooked);
    EXPECT_EQ(selected, (std::vector<St_LEItem *>{frame.ItemAt(1)}));
    frame.grid.redrawn.clear();
    frame.GridCellChanged(2, 2); // read-only column
    EXPECT_FALSE(frame.CellEditor().IsShown());
    EXPECT_FALSE(frame.edit->hooked);
    // When the editor closes, the focus goes to the grid instead of staying on a hidden control.
    EXPECT_GT(frame.grid.focusCount, 0);
    EXPECT_TRUE(frame.grid.redrawn.empty()); // same item
    frame.GridCellChanged(3, 2);
    // The old row is redrawn to lose the highlight and the new one to get it, in this order.
    EXPECT_EQ(frame.grid.redrawn, (std::vector<int>{2, 3}));
    // One event for each cell change, (2, 1), (2, 2) and (3, 2), although the first two are on the
    // same item.
    EXPECT_EQ(selected.size(), 3u);
}

TEST(ListEdit, ATextChangedBeforeTheEditorWasHiddenIsNotOfferedLater)
{
    TestFrame frame;
    Fill(frame, 2, false);
    int calls = 0;
    frame.OnCellEdited = [&](St_LEItem *, int, const std::string &, std::string &) { return ++calls, true; };
    Start(frame, 1, 1);
    frame.edit->Type("x");
    // Hiding drops the pending text without a commit. The wheel handler, which otherwise commits
    // first, must then find nothing to offer and let the grid scroll.
    frame.CellEditor().Hide();
    EXPECT_TRUE(frame.m_StringGridMouseWheel());
    EXPECT_EQ(calls, 0);
}

TEST(ListEdit, ApplyToAllOffersTheValueToEveryOtherItem)
{
    TestFrame frame;
    Fill(frame, 4);
    std::vector<std::pair<std::string, std::string>> offered;
    frame.OnCellEdited = [&](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
        offered.emplace_back(oldText, newText);
        // Item 2 is row 3. Its refusal must not stop the items after it.
        if (item == frame.ItemAt(2))
            return false; // this item keeps its value
        return frame.StoreCellText(item, column, oldText, newText);
    };
    // No cell has been selected since Fill, so there is no current item to take a value from.
    EXPECT_FALSE(frame.CanApplyToAll());
    EXPECT_FALSE(frame.ApplyToAll());
    frame.GridCellChanged(2, 1);
    EXPECT_TRUE(frame.CanApplyToAll());
    // Typed but not committed: ApplyToAll has to commit the current cell itself first, so "a2"
    // heads the offers below, followed by the other items in list order.
    frame.edit->Type("7");
    // The result is true although one item refuses the value; what counts is that the current cell
    // accepted it.
    EXPECT_TRUE(frame.ApplyToAll());
    const std::vector<std::pair<std::string, std::string>> want = {
        {"a2", "7"}, {"a1", "7"}, {"a3", "7"}, {"a4", "7"}};
    EXPECT_EQ(offered, want);
    EXPECT_EQ(frame.GetCellText(1, 1), "7");
    EXPECT_EQ(frame.GetCellText(2, 1), "7");
    EXPECT_EQ(frame.GetCellText(3, 1), "a3");
    EXPECT_EQ(frame.GetCellText(4, 1), "7");
    EXPECT_EQ(frame.grid.busyDepth, 0);
    // One call sets the busy cursor and one resets it, a single pair for the whole run.
    EXPECT_EQ(frame.grid.busyCalls, 2);
    EXPECT_GT(frame.grid.repaints, 0);

    frame.GridCellChanged(2, 2); // column without apply-to-all
    EXPECT_FALSE(frame.CanApplyToAll());
    EXPECT_FALSE(frame.ApplyToAll());

    frame.Clear();
    EXPECT_EQ(frame.GetCurrentItem(), nullptr);
    EXPECT_FALSE(frame.CanApplyToAll());
    EXPECT_FALSE(frame.CellEditor().IsShown());
}

TEST(ListEdit, ApplyToAllWithTheCurrentValueRefusedChangesNothing)
{
    TestFrame frame;
    Fill(frame, 3);
    int calls = 0;
    frame.OnCellEdited = [&](St_LEItem *, int, const std::string &, std::string &) { return ++calls, false; };
    Start(frame, 1, 1);
    frame.edit->Type("bad");
    // The current cell's own refusal ends the run before another item is offered the value and
    // before the busy cursor is set.
    EXPECT_FALSE(frame.ApplyToAll());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame.GetCellText(2, 1), "a2");
    EXPECT_EQ(frame.grid.busyCalls, 0);
}

TEST(ListEdit, SelectItemByData)
{
    TestFrame frame;
    Fill(frame, 6);
    int selections = 0;
    frame.OnItemSelected = [&](St_LEItem *) { ++selections; };
    frame.SelectItemByData(&g_data[4]); // row 5, below the three visible rows
    EXPECT_EQ(frame.GetCurrentItem(), frame.ItemAt(4));
    EXPECT_EQ(frame.GetCurrentRow(), 5);
    EXPECT_EQ(selections, 1);
    // The list scrolls just far enough to make row 5 the last of three visible rows: 5 - 3 + 1 =
    // 3.
    EXPECT_EQ(frame.grid.top, 3);
    frame.SelectItemByData(&g_data[0]);
    EXPECT_EQ(frame.GetCurrentRow(), 1);
    // Row 1 lies above the top row 3, so it becomes the top itself.
    EXPECT_EQ(frame.grid.top, 1);
    EXPECT_EQ(selections, 2);

    frame.grid.redrawn.clear();
    // The address belongs to no item. The current item is dropped and its row 1 redrawn once to
    // lose the highlight.
    frame.SelectItemByData(&selections); // no such item
    EXPECT_EQ(frame.GetCurrentItem(), nullptr);
    EXPECT_EQ(frame.grid.redrawn, std::vector<int>{1});
    frame.SelectItemByData(&g_data[0]); // back on the grid's current row: no selection event
    EXPECT_EQ(frame.GetCurrentItem(), frame.ItemAt(0));
    EXPECT_EQ(selections, 2);
}

TEST(ListEdit, MouseOnHeadersAndCells)
{
    TestFrame frame;
    Fill(frame, 4);
    std::vector<int> headerClicks;
    frame.OnHeaderRightClick = [&](int column) { headerClicks.push_back(column); };
    frame.GridCellChanged(2, 1);
    // A true result means that the press is dealt with and the grid must not act on it. A right
    // press on a header reports the column and leaves the current cell alone.
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Right, 0, 2));
    EXPECT_EQ(headerClicks, std::vector<int>{2});
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 1);
    // A left press on a header or on a name goes to that column or that row, so both can be used
    // to move the current cell.
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Left, 0, 2));
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 2);
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Left, 4, 0));
    EXPECT_EQ(frame.GetCurrentRow(), 4);
    // A right press on a name in another row is left to the grid.
    EXPECT_FALSE(frame.m_StringGridMouseDown(LEButton::Right, 3, 0));

    frame.grid.redrawn.clear();
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Right, 4, 2)); // inside the selection
    EXPECT_TRUE(frame.grid.redrawn.empty());
    // Outside the current row a right press first makes the pressed cell current.
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Right, 1, 1));
    EXPECT_EQ(frame.GetCurrentRow(), 1);
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 1);
    EXPECT_FALSE(frame.m_StringGridMouseDown(LEButton::Left, 2, 2)); // left to the grid
}

TEST(ListEdit, ALeftPressElsewhereWithARefusedTextKeepsTheEditor)
{
    TestFrame frame;
    Fill(frame, 3);
    bool accept = false;
    frame.OnCellEdited = [&](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
        // While accept is false the callback returns before StoreCellText, so a refused text
        // leaves no trace in the item. Setting the flag later lets the same text through.
        return accept && frame.StoreCellText(item, column, oldText, newText);
    };
    frame.GridCellChanged(2, 1);
    frame.edit->Type("bad");
    // Returning true keeps the grid from moving its current cell away from the editor with the
    // refused text.
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Left, 3, 2)); // swallowed
    EXPECT_EQ(frame.GetCurrentRow(), 2);
    EXPECT_EQ(frame.edit->text, "bad");
    accept = true;
    EXPECT_FALSE(frame.m_StringGridMouseDown(LEButton::Left, 3, 2)); // committed, left to the grid
    EXPECT_EQ(frame.GetCellText(2, 1), "bad");
}

TEST(ListEdit, AClickOnTheCurrentCellAfterClearOpensItsEditor)
{
    TestFrame frame;
    Fill(frame, 2);
    EXPECT_EQ(frame.GetCurrentRow(), 1);
    EXPECT_FALSE(frame.CellEditor().IsShown());
    // The cell is already current, so the grid would see no change and report none. The press
    // handler therefore opens the editor itself and returns true.
    EXPECT_TRUE(frame.m_StringGridMouseDown(LEButton::Left, 1, 1));
    EXPECT_TRUE(frame.CellEditor().IsShown());
    EXPECT_EQ(frame.GetCurrentItem(), frame.ItemAt(0));
    EXPECT_EQ(frame.edit->text, "a1");
}

TEST(ListEdit, ARefusedTextBlocksTheWheel)
{
    TestFrame frame;
    Fill(frame, 2);
    frame.OnCellEdited = [](St_LEItem *, int, const std::string &, std::string &) { return false; };
    Start(frame, 1, 1);
    // True lets the grid scroll: the text is unchanged, so the refusing callback is not asked.
    // Once a text is typed, the commit fails and the wheel is blocked, which keeps the editor over
    // its cell.
    EXPECT_TRUE(frame.m_StringGridMouseWheel());
    frame.edit->Type("x");
    EXPECT_FALSE(frame.m_StringGridMouseWheel());
}

TEST(ListEdit, CellStyleAndHighlight)
{
    TestFrame frame;
    Fill(frame, 2);
    // Sets both colours for column 2, to show which of them the highlight of the current row
    // overrides.
    frame.OnCellStyle = [](St_LEItem *, int column, St_LECellStyle &style) {
        if (column == 2) {
            style.fontColor = 0xFF0000;
            style.brushColor = 0x00FF00;
        }
    };
    Start(frame, 1, 1);
    // The last argument is the background used when neither the highlight nor the callback sets
    // one. On the current item the highlight wins over the callback's background, while the
    // callback's font colour stays.
    EXPECT_EQ(frame.DataCellStyle(frame.ItemAt(0), 2, 0xFFFFFF).brushColor, LEMoneyGreen);
    EXPECT_EQ(frame.DataCellStyle(frame.ItemAt(0), 2, 0xFFFFFF).fontColor, 0xFF0000u);
    EXPECT_EQ(frame.DataCellStyle(frame.ItemAt(1), 2, 0xFFFFFF).brushColor, 0x00FF00u);
    EXPECT_EQ(frame.DataCellStyle(frame.ItemAt(1), 1, 0xEEEEEE).brushColor, 0xEEEEEEu);
    frame.SetHighlightColor(0x123456);
    EXPECT_EQ(frame.DataCellStyle(frame.ItemAt(0), 1, 0xFFFFFF).brushColor, 0x123456u);
    frame.SetEditorColor(0x654321);
    EXPECT_EQ(frame.edit->color, 0x654321u);
}

TEST(ListEdit, ScrollingPlacesTheEditorOverItsCellAgain)
{
    TestFrame frame;
    Fill(frame, 2);
    frame.GridCellChanged(2, 2);
    // Wiped so that the checks below see the bounds set by the scroll handler, not those from
    // opening the editor. Cell (2, 2) starts at left 100 and top 32, and one pixel inside gives
    // 101 and 33.
    frame.edit->bounds = {};
    frame.m_StringGridTopLeftChanged();
    EXPECT_EQ(frame.edit->bounds.left, 101);
    EXPECT_EQ(frame.edit->bounds.top, 33);
}
