// The grid list editor on real widgets: typing into cells, Enter, arrow keys and Tab.
#include "common/QtTestSupport.h"
#include "editors/listedit_qt/ListEditFrame.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

// Drives the list editor with synthetic mouse and key events and checks the cell texts, the
// current cell, the focus and finally painted pixels. The single test is one long session: each
// step starts from the cell, text and selection the step before it left, so steps cannot be
// reordered or removed alone. Callbacks refuse bad sizes and record selections and drawn headers
// along the way. The environment is registered during static initialisation, ahead of the test
// run, and googletest owns and deletes it.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("listedit_gui_tests"));

namespace {
// Only the addresses matter: they are the data pointers by which items are found again.
int g_bins[4];

// Rows and columns are the frame's, which count the header row and the name column as 0, while the
// Qt model starts at the first data cell: frame cell (2, 1) is model index (1, 0). The rectangle
// is in viewport coordinates, so the click goes to the viewport, and the cell must be in view.
void ClickCell(TListEditFrame &frame, int row, int column)
{
    QTableWidget *grid = frame.m_StringGrid;
    const QRect rect = grid->visualRect(grid->model()->index(row - 1, column - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}
} // namespace

TEST(ListEditFrame, TypingEnterArrowsAndARefusedText)
{
    TListEditFrame frame;
    frame.AddColumn("Bin", 60, 16);
    frame.AddColumn("Size", 80, 6)->applyToAll = true;
    frame.AddColumn("Label", 120, 10);
    const char *names[] = {"8", "9", "10", "11"};
    for (int i = 0; i < 4; ++i) {
        St_LEItem *item = frame.AddItem(names[i], &g_bins[i]);
        // Column 0 shows the item's name, so texts[0] belongs to column 1. The sizes are 100, 104,
        // 108 and 112.
        item->texts[0] = std::to_string(100 + 4 * i);
        item->texts[1] = std::string("allele ") + names[i];
    }
    int refusals = 0;
    // Refuses a size with anything but digits and dots, and passes the rest to StoreCellText,
    // which does the storing. Without that call an accepted text would not reach the item.
    frame.OnCellEdited = [&](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
        if (column == 1 && newText.find_first_not_of("0123456789.") != std::string::npos) {
            ++refusals;
            return false;
        }
        return frame.StoreCellText(item, column, oldText, newText);
    };
    std::vector<St_LEItem *> selected;
    frame.OnItemSelected = [&](St_LEItem *item) { selected.push_back(item); };
    std::vector<std::string> headers;
    // Records the caption, then hands over to the frame's own drawing so that the header is still
    // painted.
    frame.OnDrawHeaderCell = [&](QPainter &painter, St_LEColumn *column, const QRect &rect) {
        headers.push_back(column->caption);
        frame.DrawHeaderCell(painter, column, rect);
    };
    frame.show();
    // The clicks below need a laid-out, exposed window, so the test stops here if there is none.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto *edit = frame.findChild<QLineEdit *>("CellEditor");
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isVisible());

    ClickCell(frame, 2, 1);
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "104");
    EXPECT_EQ(edit->selectedText(), "104");
    EXPECT_EQ(frame.GetCurrentItem(), frame.ItemAt(1));
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), frame.ItemAt(1));

    // The whole text is selected, so typing replaces "104" instead of adding to it. Enter commits,
    // stays in the cell and selects the text again.
    QTest::keyClicks(edit, "150.5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(frame.GetCellText(2, 1), "150.5");
    EXPECT_EQ(edit->selectedText(), "150.5");

    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(frame.GetCurrentRow(), 3);
    EXPECT_EQ(edit->text(), "108");
    EXPECT_EQ(frame.m_StringGrid->currentRow(), 2);

    QTest::keyClick(edit, Qt::Key_Right); // all text selected: the caret is at the end
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 2);
    EXPECT_EQ(edit->text(), "allele 10");
    QTest::keyClick(edit, Qt::Key_Left); // the text is selected: the caret moves in the text
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 2);
    QTest::keyClick(edit, Qt::Key_Home); // left to the edit
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 2);
    EXPECT_EQ(edit->cursorPosition(), 0);
    // With the caret at 0 and nothing selected, Left now leaves the cell.
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 1);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(frame.GetCurrentRow(), 2);
    EXPECT_EQ(edit->text(), "150.5");

    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Down); // refused: the editor stays with the text selected
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(frame.GetCurrentRow(), 2);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(edit->selectedText(), "abc");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(frame.GetCellText(2, 1), "150.5");
    ClickCell(frame, 4, 2); // refused again: the click does not move the editor
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(frame.GetCurrentRow(), 2);
    EXPECT_EQ(edit->text(), "abc");

    // Replaces the selected "abc". Tab commits the valid text before it moves on.
    QTest::keyClicks(edit, "99");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(frame.GetCellText(2, 1), "99");
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 2);
    // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 1);
    EXPECT_TRUE(frame.CanApplyToAll());
    EXPECT_TRUE(frame.ApplyToAll());
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(frame.GetCellText(row, 1), "99") << row;

    // Ctrl+End goes to the last row in the same column, so the first Tab reaches (4, 2), the last
    // cell, and the second one wraps.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frame.GetCurrentRow(), 4);
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Tab); // past the last cell: the first data cell
    EXPECT_EQ(frame.GetCurrentRow(), 1);
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 1);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Right);

    // Only the row changes. The column stays 2 from the Right key above, which the pixel checks
    // rely on.
    frame.SelectItemByData(&g_bins[3]);
    EXPECT_EQ(frame.GetCurrentRow(), 4);
    const QImage shot = frame.grab().toImage();
    // The current row is highlighted in money green; the cell editor over column 2 is sky blue.
    const auto pixel = [&](int column) {
        // Model row 3 is the frame's row 4. The sample point lies 4 pixels in from the right edge
        // and 4 down from the top, mapped to frame coordinates because the picture covers the
        // whole frame.
        const QRect cell = frame.m_StringGrid->visualRect(frame.m_StringGrid->model()->index(3, column - 1));
        return shot.pixelColor(
            frame.m_StringGrid->viewport()->mapTo(&frame, cell.topLeft() + QPoint(cell.width() - 4, 4)));
    };
    EXPECT_EQ(frame.GetCurrentColumnIndex(), 2);
    EXPECT_EQ(pixel(1), QColor(192, 220, 192));
    EXPECT_EQ(pixel(2), QColor(166, 202, 240));
    // Just the presence of a caption is checked, since the number of paint events varies.
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Size"), headers.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Label"), headers.end());
    SaveScreenshot(frame, "list_edit_frame");

    frame.Clear();
    EXPECT_FALSE(edit->isVisible());
    // An empty list still keeps one data row.
    EXPECT_EQ(frame.m_StringGrid->rowCount(), 1);
    EXPECT_FALSE(frame.CanApplyToAll());
}
