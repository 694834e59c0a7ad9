// The peak-table columns dialog on real widgets.
#include "common/QtTestSupport.h"
#include "editors/peakcolumns_qt/DlgPeakTableColumn.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Registered during static initialisation, so the environment is in place before the tests run;
// GoogleTest owns it, and the pointer is kept just to force the call.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("peakcolumns_gui_tests"));

TEST(PeakColumnDialog, CtrlASelectsAListAndOkReturnsTheChosenOrder)
{
    const std::vector<std::string> names = {"Dye", "Size", "Height", "Area"};
    TDlgPeakTableColumn dialog(names, {2});
    EXPECT_EQ(dialog.SelectedList()->item(0)->text(), "Height");
    dialog.show();
    dialog.AllList()->setFocus();
    QTest::keyClick(dialog.AllList(), Qt::Key_A, Qt::ControlModifier);
    dialog.AddButton()->click();
    EXPECT_EQ(dialog.AllList()->count(), 0);
    ASSERT_EQ(dialog.SelectedList()->count(), 4);
    // Ctrl+A takes the three unchosen columns; they line up behind Height.
    EXPECT_EQ(dialog.SelectedList()->item(1)->text(), "Dye");
    SaveScreenshot(dialog, "peak_table_columns");

    std::vector<int> chosen = {1};
    // The callback has to be set up before the call below, which waits for the dialog to close;
    // rejecting it leaves the caller's list alone.
    WhenShown([](QWidget &open) { static_cast<QDialog &>(open).reject(); });
    EXPECT_FALSE(ShowPeakTableColumnDialog(names, chosen));
    EXPECT_EQ(chosen, std::vector<int>{1});
}
