/*
 * Drives the edit history logic from records to recovery choice: the constructor takes the
 * records, FillHistory turns them into rows, SelectRow builds the comparison grid for one row,
 * RecoverOldValueClicked chooses that row and TryOk confirms the choice. The fixture holds three
 * peak records and a current peak equal to the oldest one, so a test can change one thing and
 * watch the rows, the grid or the recorded messages. FillHistory runs before SelectRow throughout,
 * and SetCurrentItem, where it is used, before both. The logic is handed raw pointers, so the
 * records have to outlive it.
 */
#include "HistoryTestRecords.h"
#include "SecurityTestSupport.h"

#include "model/base/RunDateTime.h"
#include "security/core/EditHistoryLogic.h"
#include "security/core/SoftwareSecurity.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Members are rebuilt for each test by SetUp, so a test may overwrite a record without affecting
// the next one.
class EditHistoryLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *operations[] = {"Edit Allele", "Delete Allele", "Recover"};
        // Records are stored oldest first, 60 seconds apart, with heights 1000, 1100 and 1200.
        // Only the last one belongs to "reviewer", which lets a test tell from the user alone
        // which record a row shows.
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<St_TestPeakItem>();
            item->SetTime(1700000000 + 60 * i);
            item->SetOrganization("Forensic Lab");
            item->SetUser(i == 2 ? "reviewer" : "analyst");
            item->SetOperation(operations[i]);
            item->SetModule("AlleleChart");
            item->OldValue = TestPeak(1000 + 100 * i, 9000);
            peaks.push_back(std::move(item));
        }
        // Same height and area as peaks[0], so comparing the oldest record with the current one
        // finds no difference until a test changes either.
        current.OldValue = TestPeak(1000, 9000);
    }

    // Hands out borrowed pointers in stored order; the fixture keeps ownership through peaks.
    std::vector<St_OperationHistoryItem *> Records() const
    {
        std::vector<St_OperationHistoryItem *> records;
        for (const auto &item : peaks)
            records.push_back(item.get());
        return records;
    }

    ClRecordingMessageSink messages;
    std::vector<std::unique_ptr<St_TestPeakItem>> peaks;
    St_TestPeakItem current;
};

TEST_F(EditHistoryLogicTest, HistoryIsListedNewestFirst)
{
    ClEditHistoryLogic logic(true, Records());
    logic.FillHistory();
    const auto &rows = logic.GetRows();
    ASSERT_EQ(rows.size(), 3u);
    // Numbers follow the stored order while rows run backwards: with three records, row 0 is
    // record 3 (peaks[2]) and row 2 is record 1 (peaks[0]).
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[2].number, 1);
    EXPECT_EQ(rows[0].operation, "Recover");
    EXPECT_EQ(rows[0].user, "reviewer");
    EXPECT_EQ(rows[2].organization, "Forensic Lab");
    EXPECT_EQ(rows[2].module, "AlleleChart");
    EXPECT_EQ(rows[2].time, FormatTimeStamp(1700000000));
    EXPECT_EQ(rows[0].item, peaks[2].get());
    EXPECT_EQ(rows[0].recover, "");
    EXPECT_FALSE(rows[0].marked);
}

TEST_F(EditHistoryLogicTest, EqualValuesLeaveEveryCellUnmarked)
{
    ClEditHistoryLogic logic(true, Records());
    logic.SetCurrentItem(&current);
    logic.FillHistory();
    logic.SelectRow(2);   // the oldest record holds the current peak
    // One label column plus the 15 peak table titles, so a title's grid column is its table index
    // plus one.
    ASSERT_EQ(logic.GetColumnCount(), 16);
    const auto &grid = logic.GetGrid();
    EXPECT_EQ(grid[0][0], "");
    EXPECT_EQ(grid[0][1], "Dye");
    EXPECT_EQ(grid[0][15], "Quality Reasons");
    EXPECT_EQ(grid[1][0], "Current Value");
    EXPECT_EQ(grid[2][0], "Old Value");
    EXPECT_EQ(grid[1][7], "D8S1179");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_FALSE(logic.IsCellMarked(r, c)) << r << "," << c;
}

TEST_F(EditHistoryLogicTest, DifferingColumnsAreMarkedInBothValueRows)
{
    // The current peak stays at 1000/9000, so the oldest record now differs from it in height and
    // area. The change is made before SelectRow, which is when the values are compared.
    peaks[0]->OldValue = TestPeak(1500, 12000);   // height and area differ
    ClEditHistoryLogic logic(true, Records());
    logic.SetCurrentItem(&current);
    logic.FillHistory();
    logic.SelectRow(2);
    std::vector<int> marked;
    for (int c = 0; c < logic.GetColumnCount(); ++c) {
        // A difference shows in the current and the old row alike, while the title row stays
        // unmarked.
        EXPECT_EQ(logic.IsCellMarked(1, c), logic.IsCellMarked(2, c));
        EXPECT_FALSE(logic.IsCellMarked(0, c));
        if (logic.IsCellMarked(2, c))
            marked.push_back(c);
    }
    // Height, Ht_Ratio, Area and Ar_Ratio cells; the ratios follow height and area.
    std::vector<std::string> titles;
    // Marked columns are looked up by title, so the checks hold even if the table's columns change
    // places.
    for (int c : marked)
        titles.push_back(logic.GetGrid()[0][static_cast<std::size_t>(c)]);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Height"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Area"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Size"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Marker"), titles.end());
}

TEST_F(EditHistoryLogicTest, RecordsWithoutTitlesShowTheirPointTexts)
{
    // This record type reports no titles, so the column count has to come from its two point
    // texts: one label column plus two.
    St_TestPointsItem points;
    points.OldValue = {{1234, 2500}, {2100, 3500}};
    ClEditHistoryLogic logic(true, {&points});
    logic.FillHistory();
    logic.SelectRow(0);   // no current record
    ASSERT_EQ(logic.GetColumnCount(), 3);
    EXPECT_EQ(logic.GetGrid()[0], (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(logic.GetGrid()[2][1], "1234/2500");
    EXPECT_EQ(logic.GetGrid()[1][1], "");
    // Without a current record its cells are empty, and an empty text differs from "1234/2500", so
    // the cells count as changed.
    EXPECT_TRUE(logic.IsCellMarked(1, 1));
    EXPECT_TRUE(logic.IsCellMarked(2, 2));
}

TEST_F(EditHistoryLogicTest, WithoutRecoveryNothingIsCompared)
{
    // False switches recovery off: even with a current item set, only the label column is left.
    // Asking about cell (1, 1), which lies beyond it, answers false.
    ClEditHistoryLogic logic(false, Records());
    logic.SetCurrentItem(&current);
    logic.FillHistory();
    logic.SelectRow(0);
    EXPECT_EQ(logic.GetColumnCount(), 1);
    EXPECT_FALSE(logic.IsCellMarked(1, 1));
}

TEST_F(EditHistoryLogicTest, OnlyOneRowIsChosenAtATime)
{
    ClEditHistoryLogic logic(true, Records());
    logic.FillHistory();
    EXPECT_FALSE(logic.CanRecover());
    // Clicking with nothing selected is harmless and leaves the chosen row at -1.
    logic.RecoverOldValueClicked();
    EXPECT_EQ(logic.GetChosenRow(), -1);
    logic.SelectRow(0);
    EXPECT_TRUE(logic.CanRecover());
    logic.RecoverOldValueClicked();
    // Choosing row 2 after row 0 moves the "*" and the mark, so at most one row carries them. Row
    // 2 is the oldest record, hence peaks[0] as the chosen item.
    logic.SelectRow(2);
    logic.RecoverOldValueClicked();
    const auto &rows = logic.GetRows();
    EXPECT_EQ(rows[0].recover, "");
    EXPECT_FALSE(rows[0].marked);
    EXPECT_EQ(rows[2].recover, "*");
    EXPECT_TRUE(rows[2].marked);
    EXPECT_EQ(logic.GetChosenItem(), peaks[0].get());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EditHistoryLogicTest, RecordsWithoutAnOldValueCannotBeChosen)
{
    St_TestPlainItem plain;
    plain.SetOperation("Edit Allele");
    // The plain record is passed last and therefore lands in row 0.
    ClEditHistoryLogic logic(true, {peaks[0].get(), &plain});
    logic.SetCurrentItem(&current);
    logic.FillHistory();
    ASSERT_EQ(logic.GetRows().size(), 2u);
    logic.SelectRow(0);   // the plain record
    logic.RecoverOldValueClicked();
    EXPECT_EQ(logic.GetChosenRow(), -1);
    // The old-value cell exists but stays empty, as the record has no old value to show.
    EXPECT_EQ(logic.GetGrid()[2][1], "");
}

TEST_F(EditHistoryLogicTest, OkAsksOnlyWhenARowIsChosen)
{
    ClEditHistoryLogic logic(true, Records());
    logic.FillHistory();
    EXPECT_TRUE(logic.TryOk());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(logic.GetChosenItem(), nullptr);
    logic.SelectRow(1);
    logic.RecoverOldValueClicked();
    // Only one answer is scripted. The first TryOk uses up the No and returns false; the second
    // asks again and goes through on the sink's own reply. Answering No does not drop the choice,
    // as the chosen item is still peaks[1].
    messages.answers = {En_MsgResult::No};
    EXPECT_FALSE(logic.TryOk());
    EXPECT_TRUE(logic.TryOk());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "You selected to recover a data, continue?");
    EXPECT_EQ(messages.shown[0].caption, "Wanrnning");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(logic.GetChosenItem(), peaks[1].get());
}

TEST_F(EditHistoryLogicTest, RecoveringNeedsTheRecoverDataRight)
{
    ClSecurityTestFolder folder;
    folder.CreateDatabase();
    {
        // The manager lives in its own block, so it is gone before the guard is created on the
        // same database.
        ClAccountManage manager;
        ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
        ASSERT_EQ(manager.AddAdministrator("admin-secret-1", "Forensic Lab"), 0);
        ASSERT_EQ(manager.LogIn("Admin", "admin-secret-1"), 0);
        // The account gets access level 0, the level whose rights refuse "Recover Data" here.
        ASSERT_EQ(manager.AddUser("reviewer", "reviewer-pass", 0), 0);
        ASSERT_EQ(manager.SetSwitches({true, false, true, 30}), 0);
    }
    ResetSecuritySettings();
    ClScriptedSecurityDialogs dialogs;
    // The login is scripted before the guard is created, so the reviewer's name and password are
    // ready when it asks.
    dialogs.loginSteps = {{"reviewer", "reviewer-pass"}};
    ClSoftwareSecurity guard("PLXT", "Brindlecorex Plexotrace");
    ClEditHistoryLogic logic(true, Records());
    logic.FillHistory();
    logic.SelectRow(0);
    // Drops whatever setup and login have shown, so the count below covers the click alone.
    messages.shown.clear();
    logic.RecoverOldValueClicked();
    EXPECT_EQ(logic.GetChosenRow(), -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Your user type is not permited to do operation \"Recover Data\"!");
    // The list and the comparison stay available.
    logic.SelectRow(1);
    EXPECT_EQ(logic.GetSelectedRow(), 1);
}

} // namespace
